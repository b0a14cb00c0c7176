// The model's hook-up to the desktop: Now Playing, notifications, hot keys, the output device and
// its watcher, and the equalizer.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/SystemActions.h"

#include "Velumora/Model/NowPlayingReport.h"
#include "Velumora/Model/Ports/HotKeyAction.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/OutputDevices.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"

#include <QPointer>

// Connects the callbacks of the desktop's ports first and only then applies the stored settings,
// so that whatever those steps report already finds its handler.
void AppModel::setUpSystem()
{
    // The callbacks are held by port objects that may outlive the model, so each one checks this
    // pointer before use.
    const QPointer<AppModel> self(this);
    if (!m_nowPlaying)
        m_nowPlaying = std::make_shared<NowPlaying>();
    m_nowPlaying->shown = [self] { return self ? NowPlayingReport::shown(*self) : NowPlaying::Shown(); };
    m_nowPlaying->onCommand = [self](NowPlaying::Command command) {
        if (self)
            NowPlayingReport::perform(*self, command);
    };
    m_nowPlaying->onVolume = [self](double volume) {
        if (self)
            self->sound()->setVolume(volume);
    };
    // Every volume change is passed on to the desktop's display, including one that came from
    // there through onVolume.
    connect(m_sound, &Sound::volumeChanged, this, [this] {
        if (m_nowPlaying)
            m_nowPlaying->update();
    });
    m_nowPlaying->update();
    m_notifier->setUp();
    m_notifier->onSaveSong = [self](const QString &display) {
        if (!self)
            return;
        // The button may be pressed long after the notification appeared. The song is saved only
        // if the title on air still reads the same; otherwise the log notes that it is over.
        if (self->m_player->track() && self->m_player->track()->display() == display && self->m_recording->canSaveSong())
            self->m_recording->saveCurrentSong();
        else
            self->m_eventLog->addLog(QStringLiteral("Save song: ") + display + QStringLiteral(" is over"));
    };
    m_notifier->onOpen = [self] {
        if (self)
            self->m_systemActions->perform(HotKeyAction::showWindow);
    };
    m_hotKeyCenter->onAction = [self](HotKeyAction action) {
        if (self)
            self->m_systemActions->perform(action);
    };
    m_hotKeyCenter->onRegistered = [self](const QSet<HotKeyAction> &taken) {
        if (self)
            self->m_systemActions->takeRegistration(taken);
    };
    // Needs onAction and onRegistered in place, since registering the keys can lead to a report of
    // those taken.
    m_systemActions->applyHotKeys();
    // The list of outputs is refreshed before the chosen one is applied. With no choice stored,
    // applyOutput is not called here.
    m_sound->refreshOutputs();
    if (m_sound->outputID())
        m_sound->applyOutput();
    m_sound->applyEqualizer();
    // The watcher reports on the main thread.
    m_outputDevices->observe([self] {
        if (self)
            self->m_sound->refreshOutputs();
    });
}
