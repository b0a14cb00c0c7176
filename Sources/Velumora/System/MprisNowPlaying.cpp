/*
 * Keeps the desktop's media controls in step with the model. The owner sets the callbacks and
 * calls update() after a change; update() pulls a snapshot through shown() and pushes volume,
 * metadata and status to the service. Commands travel the other way, from the service's handlers
 * through command() to onCommand, or to onVolume for the volume. Callbacks that are not set are
 * skipped.
 */
#include "Velumora/System/MprisNowPlaying.h"

#include "Platform/MprisService.h"
#include "VelumoraCore/AppIdentity.h"

#include <QUrl>

#include <utility>

MprisNowPlaying::MprisNowPlaying(QDBusConnection bus, PictureWriter writePicture, std::function<void(const QString &line)> log)
    : m_service(std::make_unique<MprisService>(std::move(bus), QLatin1String(AppIdentity::name), QLatin1String(AppIdentity::identifier))),
      m_writePicture(std::move(writePicture))
{
    m_service->onLog = std::move(log);
    MprisService::Commands &commands = m_service->commands;
    commands.raise = [this] { command(Command::raise); };
    commands.play = [this] { command(Command::play); };
    commands.pause = [this] { command(Command::pause); };
    commands.playPause = [this] { command(Command::togglePlayPause); };
    commands.stop = [this] { command(Command::stop); };
    commands.next = [this] { command(Command::next); };
    commands.previous = [this] { command(Command::previous); };
    commands.setVolume = [this](double volume) {
        if (onVolume)
            onVolume(volume);
    };
    // Started last, so the handlers and the log are in place before the bus name is taken.
    m_service->start(QLatin1String(busSuffix));
}

MprisNowPlaying::~MprisNowPlaying() = default;

void MprisNowPlaying::command(Command command)
{
    if (onCommand)
        onCommand(command);
}

void MprisNowPlaying::update()
{
    if (!shown)
        return;
    const Shown now = shown();
    m_service->setVolume(now.volume);
    // The track and picture keys stay as they are here, so the same title coming back after a stop
    // keeps its track number and its picture file.
    if (!now.hasStation) {
        m_service->setMetadata({});
        m_service->setStatus(MprisService::Status::stopped);
        return;
    }

    // A new track id whenever another title (or station) is on: clients tell tracks apart by it.
    const QString trackKey = now.stationId + u'\n' + now.title + u'\n' + now.artist.value_or(QString());
    // The key holds two line breaks even when its parts are empty, so it differs from the initial
    // empty m_trackKey and the first track gets number 1. An artist that arrives later for the
    // same title also counts as a new track.
    if (trackKey != m_trackKey) {
        m_trackKey = trackKey;
        ++m_trackNumber;
    }
    if (m_pictureKey != now.pictureKey) {
        // Made once per key; a miss is remembered under its key too.
        m_pictureKey = now.pictureKey;
        const QImage picture = now.picture ? now.picture() : QImage();
        m_picturePath = picture.isNull() || !m_writePicture ? std::nullopt : m_writePicture(picture);
    }

    MprisService::Metadata metadata;
    metadata.trackId = QLatin1String(trackPathPrefix) + QString::number(m_trackNumber);
    metadata.title = now.title;
    if (now.artist)
        metadata.artists = {*now.artist};
    metadata.album = now.album;
    if (m_picturePath)
        metadata.artUrl = QUrl::fromLocalFile(*m_picturePath).toString(QUrl::FullyEncoded);
    m_service->setMetadata(metadata);
    switch (now.status) {
    case Status::stopped:
        m_service->setStatus(MprisService::Status::stopped);
        break;
    case Status::playing:
        m_service->setStatus(MprisService::Status::playing);
        break;
    case Status::paused:
        m_service->setStatus(MprisService::Status::paused);
        break;
    }
}
