// Starting and stopping sound, and following the engine's status.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/DeferredSave.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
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
    m_listening = new Listening(*this, *m_clock);
    m_sleep = new Sleep(*this, *m_clock);
    m_copyText = services.copyText ? services.copyText : copyToClipboard;
    m_locale = services.locale ? services.locale : [] { return QLocale(); };
    m_eventLog = new EventLog([this] { return m_now(); }, [this] { return m_locale(); }, this);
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
    m_listening->setHistorySaveDelay(timings.historySaveDelay);
}

