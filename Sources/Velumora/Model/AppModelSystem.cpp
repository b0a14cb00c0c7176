// The model's actions that face the system: stepping through the stations, the output device and
// its fallback, the equalizer, hot keys, the action dispatcher and widget commands.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"

#include "Platform/SingleInstance.h"
#include "Velumora/Model/NowPlayingReport.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/OutputDevices.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/StationStep.h"

#include <QLocale>
#include <QPointer>

#include <cmath>

void AppModel::stepStation(bool forward)
{
    QList<Station> pool = m_library->favorites();
    if (pool.isEmpty())
        pool = m_library->myStations();
    QStringList ids;
    ids.reserve(pool.size());
    for (const Station &station : std::as_const(pool))
        ids.append(station.id);
    const std::optional<QString> current = m_player->currentStation() ? std::optional<QString>(m_player->currentStation()->id) : std::nullopt;
    const std::optional<QString> next = StationStep::neighbour(current, ids, forward);
    if (!next)
        return;
    if (const std::optional<Station> found = m_library->station(*next))
        m_player->play(*found);
}

void AppModel::setHotKey(const std::optional<HotKey> &key, HotKeyAction action)
{
    HotKeys keys = m_hotKeys;
    if (key) {
        // One combination starts one action.
        for (auto it = keys.begin(); it != keys.end();)
            if (it.key() != action && it.value() == *key)
                it = keys.erase(it);
            else
                ++it;
        keys.insert(action, *key);
    } else {
        keys.remove(action);
    }
    setHotKeys(keys);
}

void AppModel::setUpSystem()
{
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
    connect(m_sound, &Sound::volumeChanged, this, [this] {
        if (m_nowPlaying)
            m_nowPlaying->update();
    });
    m_nowPlaying->update();
    m_notifier->setUp();
    m_notifier->onSaveSong = [self](const QString &display) {
        if (!self)
            return;
        if (self->m_player->track() && self->m_player->track()->display() == display && self->canSaveSong())
            self->saveCurrentSong();
        else
            self->m_eventLog->addLog(QStringLiteral("Save song: ") + display + QStringLiteral(" is over"));
    };
    m_notifier->onOpen = [self] {
        if (self)
            self->perform(HotKeyAction::showWindow);
    };
    m_hotKeyCenter->onAction = [self](HotKeyAction action) {
        if (self)
            self->perform(action);
    };
    applyHotKeys();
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

void AppModel::perform(HotKeyAction action)
{
    switch (action) {
    case HotKeyAction::playPause:
        m_player->togglePlayPause();
        break;
    case HotKeyAction::nextStation:
        stepStation(true);
        break;
    case HotKeyAction::previousStation:
        stepStation(false);
        break;
    case HotKeyAction::saveSong:
        if (canSaveSong())
            saveCurrentSong();
        break;
    case HotKeyAction::recognize:
        recognizeSong(true);
        break;
    case HotKeyAction::record:
        if (m_player->canRecord())
            toggleRecording();
        break;
    case HotKeyAction::showWindow:
        // Showing the window raises and activates it too.
        if (m_openMainWindow)
            m_openMainWindow();
        break;
    }
}

void AppModel::notifyScheduled(const Station &station, const QDateTime &until)
{
    if (!m_notifySchedule)
        return;
    const QString time = QLocale().toString(until.toLocalTime().time(), QLocale::ShortFormat);
    m_notifier->post(Localization::text("Почався запис за розкладом"),
                     Localization::text("%1, до %2").arg(station.name, time));
}

void AppModel::handle(const WidgetCommand &command)
{
    // The identifier comes from outside: control characters would forge log lines.
    QString line = QStringLiteral("Widget: ") + WidgetCommand::actionName(command.action);
    if (command.station)
        line += QLatin1Char(' ') + SingleInstance::printable(*command.station);
    m_eventLog->addLog(line);
    switch (command.action) {
    case WidgetCommand::Action::toggle:
        m_player->togglePlayPause();
        break;
    case WidgetCommand::Action::play:
        if (command.station)
            if (const std::optional<Station> found = m_library->station(*command.station))
                m_player->play(*found);
        break;
    case WidgetCommand::Action::next:
        stepStation(true);
        break;
    case WidgetCommand::Action::previous:
        stepStation(false);
        break;
    case WidgetCommand::Action::open:
        perform(HotKeyAction::showWindow);
        break;
    }
}
