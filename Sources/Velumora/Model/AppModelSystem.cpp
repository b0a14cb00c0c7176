// The model's actions that face the system: stepping through the stations, the output device and
// its fallback, the equalizer, hot keys, the action dispatcher and widget commands.

#include "Velumora/Model/AppModel.h"

#include "Platform/SingleInstance.h"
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
    QList<Station> pool = favorites();
    if (pool.isEmpty())
        pool = myStations();
    QStringList ids;
    ids.reserve(pool.size());
    for (const Station &station : std::as_const(pool))
        ids.append(station.id);
    const std::optional<QString> current = m_player->currentStation() ? std::optional<QString>(m_player->currentStation()->id) : std::nullopt;
    const std::optional<QString> next = StationStep::neighbour(current, ids, forward);
    if (!next)
        return;
    if (const std::optional<Station> found = station(*next))
        m_player->play(*found);
}

void AppModel::applyOutput()
{
    std::optional<OutputDevice> device;
    if (m_outputID)
        for (const OutputDevice &candidate : std::as_const(m_outputs))
            if (candidate.id == *m_outputID) {
                device = candidate;
                break;
            }
    m_chosenOutputAvailable = device.has_value();
    if (m_engine)
        m_engine->setOutput(device);
}

void AppModel::refreshOutputs()
{
    if (!m_engine)
        return;
    setOutputs(m_outputDevices->outputs());
    setSystemOutputName(m_outputDevices->defaultOutputName());
    if (m_outputID) {
        const bool present = std::any_of(m_outputs.cbegin(), m_outputs.cend(),
                                         [&](const OutputDevice &device) { return device.id == *m_outputID; });
        if (present != m_chosenOutputAvailable)
            applyOutput();
    } else if (m_chosenOutputAvailable) {
        applyOutput();
    }
}

void AppModel::applyEqualizer()
{
    if (!m_engine || m_engine->isSilent())
        return;
    m_engine->setEqualizer(m_equalizerEnabled ? std::optional<QList<float>>(m_equalizerGains) : std::nullopt);
}

void AppModel::choosePreset(const EqualizerPreset &preset)
{
    setEqualizerPreset(preset.id());
    setEqualizerGains(preset.gainList());
    setEqualizerEnabled(true);
}

void AppModel::setGain(float gain, int band)
{
    if (band < 0 || band >= m_equalizerGains.size() || !std::isfinite(gain))
        return;
    QList<float> gains = m_equalizerGains;
    // std::round takes halves away from zero: 0.25 dB becomes 0.5, -0.75 becomes -1.
    gains[band] = gainRange.clamped(std::round(gain * 2.0F) / 2.0F);
    setEqualizerGains(gains);
    QString named = QLatin1String(customPreset);
    for (const EqualizerPreset &preset : EqualizerPreset::all())
        if (preset.gainList() == gains) {
            named = preset.id();
            break;
        }
    setEqualizerPreset(named);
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
    m_nowPlaying = std::make_shared<NowPlaying>();
    m_nowPlaying->update();
    m_notifier->setUp();
    m_notifier->onSaveSong = [self](const QString &display) {
        if (!self)
            return;
        if (self->m_player->track() && self->m_player->track()->display() == display && self->canSaveSong())
            self->saveCurrentSong();
        else
            self->addLog(QStringLiteral("Save song: ") + display + QStringLiteral(" is over"));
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
    refreshOutputs();
    if (m_outputID)
        applyOutput();
    applyEqualizer();
    // The watcher reports on the main thread.
    m_outputDevices->observe([self] {
        if (self)
            self->refreshOutputs();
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
    addLog(line);
    switch (command.action) {
    case WidgetCommand::Action::toggle:
        m_player->togglePlayPause();
        break;
    case WidgetCommand::Action::play:
        if (command.station)
            if (const std::optional<Station> found = station(*command.station))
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
