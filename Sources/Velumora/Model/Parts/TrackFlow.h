#pragma once

// What a new title on air brings: its details and cover (looked up online when allowed), the one
// notification decision of each play with the picture it shows, and the station logos the views
// ask for. The title change reaches it through the model's one ordered call; it reads the title
// from the player, the play from the listening history, whether titles are notified from the
// system actions and whether a song can be saved from the recording. Settings are written back at
// every assignment; a changed value is announced after its side effect.

#include "Platform/UserDefaults.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CoverImages;
class ImageCache;
class Listening;
class LogoBox;
class NotificationPictures;
class Notifier;
class PlaybackEngine;
class Player;
class Recording;
class SystemActions;
class TrackDetailsLookup;

class TrackFlow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(std::optional<TrackDetails> trackDetails READ trackDetails WRITE setTrackDetails NOTIFY trackDetailsChanged)
    Q_PROPERTY(QImage trackCover READ trackCover WRITE setTrackCover NOTIFY trackCoverChanged)
    Q_PROPERTY(bool lookUpCovers READ lookUpCovers WRITE setLookUpCovers NOTIFY lookUpCoversChanged)
    Q_PROPERTY(bool showLogos READ showLogos WRITE setShowLogos NOTIFY showLogosChanged)

public:
    // The waits of the title work; tests shorten them.
    struct Timings {
        // How long a title's notification waits for its details and cover.
        std::chrono::milliseconds notificationWait {4000};
    };

    // Without an engine (a model without sound) nothing is looked up, loaded or notified.
    // `mainWindowIsActive` tells whether the main window is the active one.
    TrackFlow(PlaybackEngine *engine, UserDefaults &defaults, Notifier &notifier, TrackDetailsLookup &lookup,
              CoverImages &images, const Player &player, const Listening &listening, const SystemActions &systemActions,
              const Recording &recording, std::function<bool()> mainWindowIsActive, QObject *parent);

    // Reads the settings, storing them without writing back.
    void readSettings();

    [[nodiscard]] const std::optional<TrackDetails> &trackDetails() const { return m_trackDetails; }
    [[nodiscard]] const QImage &trackCover() const { return m_trackCover; }
    [[nodiscard]] bool lookUpCovers() const { return m_lookUpCovers; }
    [[nodiscard]] bool showLogos() const { return m_showLogos; }
    void setTrackDetails(const std::optional<TrackDetails> &value);
    // The same picture object, not the same pixels, counts as unchanged.
    void setTrackCover(const QImage &value);
    void setLookUpCovers(bool value);
    void setShowLogos(bool value);

    [[nodiscard]] const Timings &timings() const { return m_timings; }
    void setTimings(const Timings &timings) { m_timings = timings; }
    // The play whose notification decision is taken (not observed).
    [[nodiscard]] const std::optional<QUuid> &notifiedPlayID() const { return m_notifiedPlayID; }
    void setNotifiedPlayID(const std::optional<QUuid> &id) { m_notifiedPlayID = id; }

    // Where title notifications keep their pictures; the user's runtime folder, made at the first
    // picture, when none is set.
    void setNotificationPictures(std::shared_ptr<NotificationPictures> pictures);
    // A station's own picture at a size in points, for a notification without a cover; by default
    // the station's downloaded logo.
    void setStationPicture(std::function<QImage(const Station &station, int size)> picture);
    // That picture of the station; null when there is none.
    [[nodiscard]] QImage stationPicture(const Station &station, int size);
    // Whether this program is the active one; by default the GUI application's state.
    void setApplicationIsActive(std::function<bool()> isActive);

    // Clears the notification pictures written, if any were: the program's end leaves none behind.
    void clearNotificationPictures();

    // The player's title changed (after the history opened its entry): the details and cover of
    // the last title go, a reopened entry brings back what was found for it, and the lookup of the
    // new one starts. Without a title the title notifications are taken away.
    void titleChanged();
    // Finds the album, links and cover of a play's title (online only when allowed and the title
    // has an artist) and takes the notification decision; returns at once. Results reach the
    // title's details and cover only while the play is the current one.
    void lookUpDetails(const TrackInfo &track, const QUuid &playID, const std::optional<TrackDetails> &known);
    // Decides once per play whether the title is notified; a null cover is none.
    void notifyTrackIfNeeded(const QUuid &playID, const QImage &cover);

    // The one logo box of the station's logo address, made and loaded on first request; none with
    // logos switched off or without a logo.
    [[nodiscard]] LogoBox *logoBox(const Station &station);
    // The image cache that new logo boxes load through; the process's one when unset.
    void setLogoCache(ImageCache *cache) { m_logoCache = cache; }

Q_SIGNALS:
    void trackDetailsChanged();
    void trackCoverChanged();
    void lookUpCoversChanged();
    void showLogosChanged();
    // The title's cover is settled, found or none: the desktop's display reads it again.
    void coverSettled();
    // Details were found for a play: its history entry keeps them, even once another title is on.
    void detailsKnown(const TrackDetails &details, const QUuid &playID);
    // A line for the event log.
    void logLine(const QString &line);

private:
    void detailsFound(const QUuid &playID, const std::optional<TrackDetails> &details);
    void coverFound(const QUuid &playID, const QImage &cover);
    // The picture file of a notification: the cover, else the station's picture.
    [[nodiscard]] std::optional<QString> notificationPicture(const QImage &cover);

    PlaybackEngine *m_engine;
    UserDefaults &m_defaults;
    Notifier &m_notifier;
    TrackDetailsLookup &m_lookup;
    CoverImages &m_images;
    const Player &m_player;
    const Listening &m_listening;
    const SystemActions &m_systemActions;
    const Recording &m_recording;
    std::function<bool()> m_mainWindowIsActive;
    std::optional<TrackDetails> m_trackDetails;
    QImage m_trackCover;
    bool m_lookUpCovers = true;
    bool m_showLogos = true;
    Timings m_timings;
    std::optional<QUuid> m_notifiedPlayID;
    QHash<QUrl, LogoBox *> m_logoBoxes;
    ImageCache *m_logoCache = nullptr;
    std::shared_ptr<NotificationPictures> m_notificationPictures;
    bool m_picturesWritten = false;
    std::function<QImage(const Station &, int)> m_stationPicture;
    std::function<bool()> m_applicationIsActive;
};
