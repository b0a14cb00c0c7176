// Starting and stopping sound, and following the engine's status.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "Velumora/Model/Services/ServiceClock.h"
#include "VelumoraCore/Directory/RadioBrowser.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRandomGenerator>

namespace {

// The system clipboard; a program without a GUI (the model's unit tests) has none.
void copyToClipboard(const QString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

void AppModel::setUpPlayback(const Services &services)
{
    m_clock = services.clock ? services.clock : &ServiceClock::system();
    m_copyText = services.copyText ? services.copyText : copyToClipboard;
    m_locale = services.locale ? services.locale : [] { return QLocale(); };
    // flush() credits the listening first; then the running entry ends, and the history is
    // written at once rather than a second later, when the program is gone.
    addFlushStep([this] {
        endCurrentPlay(false);
        writePendingHistory();
    });
}

bool AppModel::isCurrent(const Station &station) const
{
    return m_currentStation && m_currentStation->id == station.id;
}

void AppModel::play(const Station &station)
{
    if (isCurrent(station) && m_state.isActive())
        return;
    if (!isCurrent(station)) {
        // The seconds heard so far belong to the station being left.
        if (m_listeningSince) {
            flushListening(true);
            m_listeningSince.reset();
            m_listeningMark.reset();
        }
        setCurrentStation(station);
        setTrackSource(PlayedTrack::Source::stream);
        setTrack(std::nullopt);
        setStreamInfo(std::nullopt);
    }
    setState(PlaybackState::connecting);
    if (!m_engine)
        return;
    addLog(QStringLiteral("Station: ") + station.name);
    setFade(sleepFadeFactor());
    m_engine->play(station);
    // The directory counts the plays of its stations; the answer is of no use here.
    // The client sends only a UUID in canonical form.
    if (const std::optional<QString> uuid = RadioBrowser::uuid(station); m_directory && uuid && !uuid->isEmpty())
        m_directory->click(*uuid, [](const std::optional<QUrl> &) {});
}

void AppModel::togglePlayPause()
{
    if (m_state.isActive()) {
        setState(PlaybackState::paused);
        addLog(QStringLiteral("Paused"));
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

void AppModel::playRandomStation()
{
    QList<Station> candidates;
    for (const Station &station : m_catalog.stations())
        if (!isCurrent(station))
            candidates.append(station);
    if (candidates.isEmpty())
        return;
    play(candidates.at(qsizetype(QRandomGenerator::system()->bounded(quint32(candidates.size())))));
}

void AppModel::apply(const PlaybackEngine::Status &status)
{
    // A late report from the engine's queue never brings a paused or stopped player back: only
    // play() leaves those states.
    if (m_state == PlaybackState::paused)
        return;
    if (m_state == PlaybackState::stopped && status.kind() != PlaybackEngine::Status::stopped)
        return;
    switch (status.kind()) {
    case PlaybackEngine::Status::stopped:
        setState(PlaybackState::stopped);
        break;
    case PlaybackEngine::Status::connecting:
        setState(PlaybackState::connecting);
        break;
    case PlaybackEngine::Status::buffering:
        setState(PlaybackState::buffering);
        break;
    case PlaybackEngine::Status::playing:
        setState(PlaybackState::playing);
        break;
    case PlaybackEngine::Status::failed:
        setState(PlaybackState::failure(status.message()));
        break;
    }
}
