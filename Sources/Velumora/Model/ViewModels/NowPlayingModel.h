#pragma once

// What the player bar and the tray panel show of the model, as plain values QML can bind to: the
// station and the track, the two text lines of each view, the play state, favourite and
// recording flags, the sleep timer and the output. Its few actions are the model's own, on the
// current station, so that a view passes nothing QML cannot hold.
//
//     NowPlayingModel { id: nowPlaying; model: root.model }
//     Label { text: nowPlaying.primaryLine; textFormat: Text.PlainText }
//
// The two running clocks (recording time, sleep countdown) tick once a second while one shows.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppModel;

class NowPlayingModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

    Q_PROPERTY(bool hasStation READ hasStation NOTIFY changed)
    Q_PROPERTY(QString stationId READ stationId NOTIFY changed)
    Q_PROPERTY(QString stationName READ stationName NOTIFY changed)
    // {id, name, tags} for StationArtwork; empty without a station.
    Q_PROPERTY(QVariantMap station READ station NOTIFY changed)
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY changed)
    Q_PROPERTY(QString primaryLine READ primaryLine NOTIFY changed)
    Q_PROPERTY(QString secondaryLine READ secondaryLine NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString panelSubtitle READ panelSubtitle NOTIFY changed)
    Q_PROPERTY(bool trackJustCopied READ trackJustCopied NOTIFY changed)

    Q_PROPERTY(int stateKind READ stateKind NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    // Playing or buffering: the spectrum's frames run.
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(bool hasTint READ hasTint NOTIFY changed)

    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    Q_PROPERTY(bool canSaveSong READ canSaveSong NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool isSavingSong READ isSavingSong NOTIFY changed)
    Q_PROPERTY(QString recordingFile READ recordingFile NOTIFY changed)
    // The running recording's time; empty without a running recording that has a start.
    Q_PROPERTY(QString recordingTime READ recordingTime NOTIFY clockChanged)

    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(QString volumeSymbol READ volumeSymbol NOTIFY changed)

    Q_PROPERTY(bool sleepOn READ sleepOn NOTIFY changed)
    Q_PROPERTY(bool sleepUntil READ sleepUntil NOTIFY changed)
    Q_PROPERTY(QString sleepSummary READ sleepSummary NOTIFY changed)
    // Empty unless a countdown shows.
    Q_PROPERTY(QString sleepCountdown READ sleepCountdown NOTIFY clockChanged)

    Q_PROPERTY(QString outputSymbol READ outputSymbol NOTIFY changed)
    // [{id, name, chosen}]: the system's output (id ""), each known device, and a chosen one
    // that is gone.

    Q_PROPERTY(bool hasCover READ hasCover NOTIFY changed)
    // A QImage; QML holds it as an opaque value.
    Q_PROPERTY(QVariant cover READ coverValue NOTIFY changed)

public:
    explicit NowPlayingModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] bool hasStation() const;
    [[nodiscard]] QString stationId() const;
    [[nodiscard]] QString stationName() const;
    [[nodiscard]] QVariantMap station() const;
    [[nodiscard]] bool hasTrack() const;
    [[nodiscard]] QString primaryLine() const;
    [[nodiscard]] QString secondaryLine() const;
    [[nodiscard]] QString panelTitle() const;
    [[nodiscard]] QString panelSubtitle() const;
    [[nodiscard]] bool trackJustCopied() const;

    [[nodiscard]] int stateKind() const;
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] bool live() const;
    [[nodiscard]] QColor tint() const;
    [[nodiscard]] bool hasTint() const { return hasStation(); }

    [[nodiscard]] bool isFavorite() const;
    [[nodiscard]] bool canRecord() const;
    [[nodiscard]] bool canSaveSong() const;
    [[nodiscard]] bool isRecording() const;
    [[nodiscard]] bool isSavingSong() const;
    [[nodiscard]] QString recordingFile() const;
    [[nodiscard]] QString recordingTime() const;

    [[nodiscard]] double volume() const;
    [[nodiscard]] QString volumeSymbol() const;

    [[nodiscard]] bool sleepOn() const;
    [[nodiscard]] bool sleepUntil() const;
    [[nodiscard]] QString sleepSummary() const;
    [[nodiscard]] QString sleepCountdown() const;

    [[nodiscard]] QString outputSymbol() const;

    [[nodiscard]] bool hasCover() const;
    [[nodiscard]] QImage cover() const;
    [[nodiscard]] QVariant coverValue() const { return cover(); }
    // Whether the station with that identifier is the current one.
    Q_INVOKABLE bool isCurrentStation(const QString &id) const;

    // The star, the record button, the save-song item and the recognise button, on the current
    // station; nothing without one (or while the control is disabled).
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void saveSong();
    Q_INVOKABLE void recognize();

    // {id, name, tags} of a station, the shape StationArtwork takes.
    [[nodiscard]] static QVariantMap artworkStation(const QString &id, const QString &name, const QStringList &tags);

Q_SIGNALS:
    void modelChanged();
    void changed();
    void clockChanged();

private:
    void refresh();
    [[nodiscard]] bool clockShows() const;

    FollowedModel m_model;
    QTimer m_clock;
};
