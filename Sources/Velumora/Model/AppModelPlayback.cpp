// Starting and stopping sound, and following the engine's status.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Sleep.h"

#include "Velumora/Model/DeferredSave.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "Velumora/Model/Services/ServiceClock.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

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
    m_eventLog = new EventLog([this] { return m_now(); }, [this] { return m_locale(); }, this);
    if (m_engine)
        m_directory = services.directory ? services.directory : std::make_shared<RadioBrowserClient>();
    m_player = new Player(m_engine.get(), m_directory.get(), m_catalog, *m_eventLog, this);
    m_listening = new Listening(*m_player, m_store.get(), m_now, *m_clock, this);
    m_sleep = new Sleep(*m_player, m_engine.get(), *m_eventLog, m_now, *m_clock, this);
    // flush() credits the listening first; then the running entry ends, and the history is
    // written at once rather than a second later, when the program is gone.
    addFlushStep([this] {
        m_listening->endCurrentPlay(false);
        m_listening->flushHistory();
    });
}

void AppModel::setPlaybackTimings(const PlaybackTimings &timings)
{
    m_playbackTimings = timings;
    m_listening->setTimings({timings.historySaveDelay, timings.listeningCreditCap});
    m_sleep->setTimings({timings.sleepTick, timings.sleepFastTick, timings.sleepFade, timings.afterTrackDelay, timings.afterTrackFade});
}

