/*
 * Turns global hot keys and widget commands into requests for the rest of the program, and posts
 * notices about scheduled recordings. It holds the key map, and an edit runs from setHotKey()
 * through setHotKeys(), which stores the map, hands it to the hot key center and keeps what the
 * registration reports. While a settings field records a new combination the center is paused, so
 * recording has to stop before a new map can be registered. Incoming actions end in signals: the
 * player, library and recording are only read here, to pick a station or to see whether an action
 * is possible.
 */
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Parts/StoredSetting.h"

#include "Platform/SingleInstance.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/StationStep.h"

#include <QLocale>

namespace {

// The names under which the settings are stored; changing one leaves the user's saved value behind
// unread.
const QString notifyTracksKey = QStringLiteral("notifyTracks");
const QString notifyScheduleKey = QStringLiteral("notifySchedule");
const QString hotKeysKey = QStringLiteral("hotKeys");

} // namespace

SystemActions::SystemActions(UserDefaults &defaults, PlaybackEngine *engine, HotKeyCenter &hotKeyCenter, Notifier &notifier,
                             const Player &player, const StationLibrary &library, const Recording &recording, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_engine(engine),
      m_hotKeyCenter(hotKeyCenter),
      m_notifier(notifier),
      m_player(player),
      m_library(library),
      m_recording(recording)
{
}

// Sets the fields without signals and without registering keys; applyHotKeys() has to follow for
// the keys to work.
void SystemActions::readSettings()
{
    const UserDefaults &defaults = m_defaults;
    m_notifyTracks = defaults.boolForKey(notifyTracksKey);
    m_notifySchedule = defaults.boolForKey(notifyScheduleKey);
    // No stored data leaves the map as it was, while data that cannot be decoded replaces it with
    // an empty one.
    if (const auto data = defaults.data(hotKeysKey))
        m_hotKeys = HotKey::decodeMap(*data).value_or(HotKeys());
}

void SystemActions::setNotifyTracks(bool value)
{
    storeSetting(this, m_notifyTracks, value, m_defaults, notifyTracksKey, &SystemActions::notifyTracksChanged);
}

void SystemActions::setNotifySchedule(bool value)
{
    storeSetting(this, m_notifySchedule, value, m_defaults, notifyScheduleKey, &SystemActions::notifyScheduleChanged);
}

void SystemActions::writeHotKeys()
{
    m_defaults.setData(hotKeysKey, HotKey::encodeMap(m_hotKeys));
}

// Without an engine no key is registered, though setHotKeys() still holds and stores the map.
void SystemActions::applyHotKeys()
{
    if (!m_engine)
        return;
    HotKeyCenter &center = m_hotKeyCenter;
    center.setKeys(m_hotKeys);
    // A paused center has been given the new keys but must not register them yet, so the set of
    // taken keys is emptied for now.
    takeRegistration(center.isPaused() ? QSet<HotKeyAction>() : center.apply());
}

void SystemActions::takeRegistration(const QSet<HotKeyAction> &taken)
{
    setTakenHotKeys(taken);
    if (assign(m_hotKeysAvailable, m_hotKeyCenter.isAvailable()))
        Q_EMIT hotKeysAvailableChanged();
}

// The map is stored and registered before the change is announced, so whoever reacts to
// hotKeysChanged() already finds the registration result of the new keys. An equal map is stored
// and applied again, but not announced.
void SystemActions::setHotKeys(const HotKeys &value)
{
    const bool changed = assign(m_hotKeys, value);
    writeHotKeys();
    applyHotKeys();
    if (changed)
        Q_EMIT hotKeysChanged();
}

void SystemActions::setTakenHotKeys(const QSet<HotKeyAction> &value)
{
    if (assign(m_takenHotKeys, value))
        Q_EMIT takenHotKeysChanged();
}

void SystemActions::setHotKey(const std::optional<HotKey> &key, HotKeyAction action)
{
    // Edited as a copy, so that setHotKeys() can compare it with the held map and announce the
    // whole edit once. If nextStation has Ctrl+Alt+N and record is given the same, nextStation
    // loses it and record gets it.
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

QString SystemActions::recordingHotKeyName() const
{
    return m_recordingHotKey ? HotKeyActions::rawValue(*m_recordingHotKey) : QString();
}

// Pausing lets go of the registered combinations, so pressing one that is in use reaches the field
// instead of starting its action.
void SystemActions::startRecordingHotKey(HotKeyAction action)
{
    if (m_recordingHotKey == action)
        return;
    // Another field that records simply stops: the keys stay let go for this one.
    m_recordingHotKey = action;
    HotKeyCenter &center = m_hotKeyCenter;
    if (!center.isPaused())
        center.setPaused(true);
    Q_EMIT recordingHotKeyChanged();
}

void SystemActions::stopRecordingHotKey()
{
    if (!m_recordingHotKey)
        return;
    m_recordingHotKey.reset();
    HotKeyCenter &center = m_hotKeyCenter;
    if (center.isPaused())
        center.setPaused(false);
    Q_EMIT recordingHotKeyChanged();
}

void SystemActions::clearHotKey(HotKeyAction action)
{
    // Recording ends first because applyHotKeys() registers nothing while the center is paused.
    // With no recording under way this call does nothing.
    stopRecordingHotKey();
    setHotKey(std::nullopt, action);
}

HotKeyPress::Outcome SystemActions::takeHotKeyPress(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode)
{
    const HotKeyPress::Result press = HotKeyPress::read(qtKey, modifiers, scanCode);
    if (!m_recordingHotKey)
        return press.outcome;
    // A copy, because stopRecordingHotKey() empties the field before setHotKey() needs the action.
    const HotKeyAction action = *m_recordingHotKey;
    switch (press.outcome) {
    case HotKeyPress::Outcome::waiting:
        break;
    case HotKeyPress::Outcome::clear:
        clearHotKey(action);
        break;
    case HotKeyPress::Outcome::cancel:
        stopRecordingHotKey();
        break;
    // Recording goes on after a refused press, so the user can try another combination at once.
    case HotKeyPress::Outcome::refuse:
        if (m_beep)
            m_beep();
        break;
    case HotKeyPress::Outcome::accept:
        stopRecordingHotKey();
        setHotKey(press.key, action);
        break;
    }
    return press.outcome;
}

// Steps through the favourites, or through myStations() when there are none. With no current
// station, neighbour() gets none and decides where to begin.
void SystemActions::stepStation(bool forward)
{
    QList<Station> pool = m_library.favorites();
    if (pool.isEmpty())
        pool = m_library.myStations();
    QStringList ids;
    ids.reserve(pool.size());
    for (const Station &station : std::as_const(pool))
        ids.append(station.id);
    const std::optional<QString> current = m_player.currentStation() ? std::optional<QString>(m_player.currentStation()->id) : std::nullopt;
    const std::optional<QString> next = StationStep::neighbour(current, ids, forward);
    if (!next)
        return;
    if (const std::optional<Station> found = m_library.station(*next))
        Q_EMIT playWanted(*found);
}

// Saving a song and recording are checked here, so a key pressed at the wrong moment does nothing.
void SystemActions::perform(HotKeyAction action)
{
    switch (action) {
    case HotKeyAction::playPause:
        Q_EMIT playPauseWanted();
        break;
    case HotKeyAction::nextStation:
        stepStation(true);
        break;
    case HotKeyAction::previousStation:
        stepStation(false);
        break;
    case HotKeyAction::saveSong:
        if (m_recording.canSaveSong())
            Q_EMIT songSaveWanted();
        break;
    case HotKeyAction::recognize:
        Q_EMIT recognitionWanted();
        break;
    case HotKeyAction::record:
        if (m_player.canRecord())
            Q_EMIT recordingToggleWanted();
        break;
    case HotKeyAction::showWindow:
        // Showing the window raises and activates it too.
        Q_EMIT mainWindowWanted();
        break;
    }
}

void SystemActions::notifyScheduled(const Station &station, const QDateTime &until)
{
    if (!m_notifySchedule)
        return;
    const QString time = QLocale().toString(until.toLocalTime().time(), QLocale::ShortFormat);
    // Both values go into one arg() call, which fills the places together: a station name that
    // itself contains "%2" is not taken for the place of the time.
    m_notifier.post(Localization::text("Почався запис за розкладом"), Localization::text("%1, до %2").arg(station.name, time));
}

void SystemActions::notifyScheduleFinished(const Station &station)
{
    if (m_notifySchedule)
        m_notifier.post(Localization::text("Завершився запис за розкладом"), station.name);
}

void SystemActions::handle(const WidgetCommand &command)
{
    // The identifier comes from outside: control characters would forge log lines.
    QString line = QStringLiteral("Widget: ") + WidgetCommand::actionName(command.action);
    if (command.station)
        line += QLatin1Char(' ') + SingleInstance::printable(*command.station);
    // Logged before the command is carried out, so a play command with an unknown station, which
    // does nothing below, still leaves a line.
    Q_EMIT logLine(line);
    switch (command.action) {
    case WidgetCommand::Action::toggle:
        Q_EMIT playPauseWanted();
        break;
    case WidgetCommand::Action::play:
        if (command.station)
            if (const std::optional<Station> found = m_library.station(*command.station))
                Q_EMIT playWanted(*found);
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
