#include "Velumora/Model/Parts/Player.h"

#include "Velumora/Model/Parts/StoredSetting.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "VelumoraCore/Directory/RadioBrowser.h"
#include "VelumoraCore/OutsideText.h"
#include "VelumoraCore/StationCatalog.h"

#include <QRandomGenerator>

Player::Player(PlaybackEngine *engine, RadioBrowserClient *directory, const StationCatalog &catalog, QObject *parent)
    : QObject(parent), m_engine(engine), m_directory(directory), m_catalog(catalog)
{
}

void Player::setCurrentStation(const std::optional<Station> &station)
{
    // The name is shown in the windows, the widget and the desktop, and kept in the history.
    std::optional<Station> value = station;
    if (value)
        value->name = OutsideText::shown(value->name);
    if (assign(m_currentStation, value))
        Q_EMIT currentStationChanged();
}

void Player::setTrack(const std::optional<TrackInfo> &track)
{
    // Titles come from the stream or the recognizer, shown and kept as the name above.
    std::optional<TrackInfo> value = track;
    if (value) {
        value->title = OutsideText::shown(value->title);
        if (value->artist)
            value->artist = OutsideText::shown(*value->artist);
    }
    if (m_track == value)
        return;
    m_previousTrack = std::exchange(m_track, value);
    Q_EMIT trackChanged();
}

void Player::setState(const PlaybackState &value)
{
    if (m_state == value)
        return;
    m_previousState = std::exchange(m_state, value);
    Q_EMIT stateChanged();
}

void Player::setTrackSource(PlayedTrack::Source value)
{
    if (assign(m_trackSource, value))
        Q_EMIT trackSourceChanged();
}

void Player::setStreamInfo(const std::optional<PlaybackEngine::StreamInfo> &value)
{
    if (assign(m_streamInfo, value))
        Q_EMIT streamInfoChanged();
}

void Player::setLevels(const QList<float> &value)
{
    if (assign(m_levels, value))
        Q_EMIT levelsChanged();
}

bool Player::isCurrent(const Station &station) const
{
    return m_currentStation && m_currentStation->id == station.id;
}

void Player::play(const Station &station)
{
    if (isCurrent(station) && m_state.isActive())
        return;
    if (!isCurrent(station)) {
        // The seconds heard so far belong to the station being left.
        Q_EMIT stationLeaving();
        setCurrentStation(station);
        setTrackSource(PlayedTrack::Source::stream);
        setTrack(std::nullopt);
        setStreamInfo(std::nullopt);
    }
    setState(PlaybackState::connecting);
    if (!m_engine)
        return;
    Q_EMIT logLine(QStringLiteral("Station: ") + station.name);
    Q_EMIT playStarting();
    m_engine->play(station);
    // The directory counts the plays of its stations; the answer is of no use here.
    // The client sends only a UUID in canonical form.
    if (m_directory)
        if (const std::optional<QString> uuid = RadioBrowser::uuid(station); uuid && !uuid->isEmpty())
            m_directory->click(*uuid, [](const std::optional<QUrl> &) {});
}

void Player::togglePlayPause()
{
    if (m_state.isActive()) {
        setState(PlaybackState::paused);
        Q_EMIT logLine(QStringLiteral("Paused"));
        // The engine's stopped report that follows is ignored: the state is paused.
        if (m_engine)
            m_engine->stop();
        return;
    }
    std::optional<Station> station = m_currentStation;
    if (!station) {
        const QList<Station> featured = m_catalog.featured();
        if (!featured.isEmpty())
            station = featured.first();
    }
    if (station)
        play(*station);
}

void Player::playRandomStation()
{
    QList<Station> candidates;
    for (const Station &station : m_catalog.stations())
        if (!isCurrent(station))
            candidates.append(station);
    if (candidates.isEmpty())
        return;
    play(candidates.at(qsizetype(QRandomGenerator::system()->bounded(quint32(candidates.size())))));
}

void Player::apply(const PlaybackEngine::Status &status)
{
    // A late report from the engine's queue never brings a paused or stopped player back: only
    // play() leaves those states.
    if (m_state == PlaybackState::paused)
        return;
    if (m_state == PlaybackState::stopped && status.kind() != PlaybackEngine::Status::stopped)
        return;
    // The engine reports every state but paused, in the player's own type.
    setState(status);
}

void Player::takeTitle(const std::optional<TrackInfo> &title)
{
    if (!title) {
        if (!m_track || m_trackSource == PlayedTrack::Source::shazam)
            return;
        setTrackSource(PlayedTrack::Source::stream);
        setTrack(std::nullopt);
        return;
    }
    if (m_track == title)
        return;
    setTrackSource(PlayedTrack::Source::stream);
    setTrack(title);
    Q_EMIT logLine(QStringLiteral("Track: ") + title->display());
}

void Player::showRecognizedTitle(const TrackInfo &title)
{
    setTrackSource(PlayedTrack::Source::shazam);
    setTrack(title);
}

void Player::dropRecognizedTitle()
{
    setTrackSource(PlayedTrack::Source::stream);
    setTrack(std::nullopt);
}

void Player::takeEditedStation(const Station &station)
{
    if (isCurrent(station))
        setCurrentStation(station);
}
