#pragma once

// The player: the station on air, its title and the playback state, with what the engine reports
// of the stream. Its changes are only announced here; what follows a new station, title or state
// (history, listening time, details, sleep timer, the desktop's display) is connected to these
// signals by the model, as are the other parts' requests to play, pause or show a title.
//
// Change rule as the model's: assigning the value held stores it and announces nothing.

#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "VelumoraCore/Metadata/PlayedTrack.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>

#include <optional>

class RadioBrowserClient;
class StationCatalog;

class Player final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(std::optional<Station> currentStation READ currentStation WRITE setCurrentStation NOTIFY currentStationChanged)
    Q_PROPERTY(std::optional<TrackInfo> track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(PlaybackState state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(PlayedTrack::Source trackSource READ trackSource WRITE setTrackSource NOTIFY trackSourceChanged)
    Q_PROPERTY(std::optional<PlaybackEngine::StreamInfo> streamInfo READ streamInfo WRITE setStreamInfo NOTIFY streamInfoChanged)
    Q_PROPERTY(QList<float> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY currentStationChanged)

public:
    // The engine and the directory may be none (a model without sound, the self tests).
    Player(PlaybackEngine *engine, RadioBrowserClient *directory, const StationCatalog &catalog, QObject *parent);

    [[nodiscard]] const std::optional<Station> &currentStation() const { return m_currentStation; }
    [[nodiscard]] const std::optional<TrackInfo> &track() const { return m_track; }
    [[nodiscard]] const PlaybackState &state() const { return m_state; }
    [[nodiscard]] PlayedTrack::Source trackSource() const { return m_trackSource; }
    [[nodiscard]] const std::optional<PlaybackEngine::StreamInfo> &streamInfo() const { return m_streamInfo; }
    [[nodiscard]] const QList<float> &levels() const { return m_levels; }
    [[nodiscard]] bool canRecord() const { return m_currentStation.has_value(); }
    // The title and the state before their last change, for those that follow the changes.
    [[nodiscard]] const std::optional<TrackInfo> &previousTrack() const { return m_previousTrack; }
    [[nodiscard]] const PlaybackState &previousState() const { return m_previousState; }

    // Both drop the direction controls of outside text from names and titles.
    void setCurrentStation(const std::optional<Station> &station);
    void setTrack(const std::optional<TrackInfo> &track);
    void setState(const PlaybackState &value);
    void setTrackSource(PlayedTrack::Source value);
    void setStreamInfo(const std::optional<PlaybackEngine::StreamInfo> &value);
    void setLevels(const QList<float> &value);

    // Starts the station; nothing when it already plays or connects.
    void play(const Station &station);
    // Pauses active playback, else plays the current station (or the first featured one).
    Q_INVOKABLE void togglePlayPause();
    // A catalog station other than the current one, by chance.
    Q_INVOKABLE void playRandomStation();
    // Whether the station is the current one (by identifier).
    [[nodiscard]] bool isCurrent(const Station &station) const;
    // Follows the engine's status.
    void apply(const PlaybackEngine::Status &status);
    // The engine's title report: a new title is logged; no title keeps a recognized one.
    void takeTitle(const std::optional<TrackInfo> &title);
    // A recognized title goes on air, in place of none or of an earlier recognized one.
    void showRecognizedTitle(const TrackInfo &title);
    // The recognized title is dropped: the stream's own titles count again.
    void dropRecognizedTitle();
    // A station's record was edited: the current station shows it; the running connection stays
    // as it is.
    void takeEditedStation(const Station &station);

Q_SIGNALS:
    void currentStationChanged();
    void trackChanged();
    void stateChanged();
    void trackSourceChanged();
    void streamInfoChanged();
    void levelsChanged();
    // Another station is about to become the current one: what was heard belongs to the one left.
    void stationLeaving();
    // The engine is about to play: the output it opens takes the sleep timer's fade.
    void playStarting();
    // A line for the event log.
    void logLine(const QString &line);

private:
    PlaybackEngine *m_engine;
    RadioBrowserClient *m_directory;
    const StationCatalog &m_catalog;
    std::optional<Station> m_currentStation;
    std::optional<TrackInfo> m_track;
    std::optional<TrackInfo> m_previousTrack;
    PlaybackState m_state = PlaybackState::stopped;
    PlaybackState m_previousState = PlaybackState::stopped;
    PlayedTrack::Source m_trackSource = PlayedTrack::Source::stream;
    std::optional<PlaybackEngine::StreamInfo> m_streamInfo;
    QList<float> m_levels;
};
