// The few actions of the library, playback, recognition and recording that the system actions
// use, in their simplest form, until those parts bring the real ones.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/PlaybackEngine.h"

#include <QSet>

// --- library and playback ---

QList<Station> AppModel::favorites() const
{
    QList<Station> stations;
    for (const QString &id : m_library.stationIDs())
        if (const std::optional<Station> found = station(id))
            stations.append(*found);
    return stations;
}

QList<Station> AppModel::myStations() const
{
    QList<Station> stations;
    QSet<QString> seen;
    for (const QList<Station> &part : {m_catalog.featured(), favorites()})
        for (const Station &station : part)
            if (!seen.contains(station.id)) {
                seen.insert(station.id);
                stations.append(station);
            }
    return stations;
}

std::optional<Station> AppModel::station(const QString &id) const
{
    if (std::optional<Station> found = m_catalog.station(id))
        return found;
    if (const auto record = m_library.stations.constFind(id); record != m_library.stations.constEnd())
        return *record;
    if (m_currentStation && m_currentStation->id == id)
        return m_currentStation;
    return std::nullopt;
}

void AppModel::play(const Station &station)
{
    if (!m_engine)
        return;
    setCurrentStation(station);
    setState(PlaybackState::connecting);
    m_engine->play(station);
}

void AppModel::togglePlayPause()
{
    if (m_state.isActive()) {
        if (m_engine)
            m_engine->stop();
        setState(PlaybackState::paused);
        return;
    }
    if (m_currentStation) {
        play(*m_currentStation);
        return;
    }
    const QList<Station> featured = m_catalog.featured();
    if (!featured.isEmpty())
        play(featured.first());
}

bool AppModel::canRecord() const
{
    return m_currentStation.has_value();
}

void AppModel::rememberStationForRelaunch()
{
}

void AppModel::resumeAfterRelaunch()
{
}

// --- recognition and recording ---

void AppModel::recognizeSong(bool manual)
{
    (void)manual;
}

bool AppModel::canSaveSong() const
{
    return false;
}

void AppModel::saveCurrentSong()
{
}

void AppModel::toggleRecording()
{
}

void AppModel::finishRecordings()
{
    if (m_recorder)
        m_recorder->finish();
}
