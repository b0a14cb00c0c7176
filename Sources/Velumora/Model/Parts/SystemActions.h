#pragma once

// The actions that face the desktop: the global key combinations and the ones the desktop
// refused, the notification settings, stepping through the stations, and what a hot key, a
// notification click or a widget command asks for. It reads the player, the library and the
// recording; what is asked of the player, the recognition, the recording and the main window is
// announced, and the model connects it.
// Settings are written back at every assignment; a changed value is announced after its side
// effect.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/Ports/HotKey.h"
#include "Velumora/Model/Ports/HotKeyAction.h"
#include "Velumora/Model/Ports/HotKeyPress.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/WidgetCommand.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>

#include <functional>
#include <optional>

class HotKeyCenter;
class Notifier;
class PlaybackEngine;
class Player;
class Recording;
class StationLibrary;

class SystemActions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

public:
    using HotKeys = QHash<HotKeyAction, HotKey>;

    Q_PROPERTY(HotKeys hotKeys READ hotKeys WRITE setHotKeys NOTIFY hotKeysChanged)
    // The actions whose combination the desktop refused at the last registration.
    Q_PROPERTY(QSet<HotKeyAction> takenHotKeys READ takenHotKeys WRITE setTakenHotKeys NOTIFY takenHotKeysChanged)
    // False where the desktop offers no global combinations at all (then none is taken).
    Q_PROPERTY(bool hotKeysAvailable READ hotKeysAvailable NOTIFY hotKeysAvailableChanged)
    Q_PROPERTY(bool notifyTracks READ notifyTracks WRITE setNotifyTracks NOTIFY notifyTracksChanged)
    Q_PROPERTY(bool notifySchedule READ notifySchedule WRITE setNotifySchedule NOTIFY notifyScheduleChanged)
    // The action whose combination is being recorded: its name, empty while none is.
    Q_PROPERTY(QString recordingHotKeyName READ recordingHotKeyName NOTIFY recordingHotKeyChanged)

    // The engine may be none (a model without sound): then no key is registered.
    SystemActions(UserDefaults &defaults, PlaybackEngine *engine, HotKeyCenter &hotKeyCenter, Notifier &notifier,
                  const Player &player, const StationLibrary &library, const Recording &recording, QObject *parent);

    // Reads the settings, storing them without writing back or registering anything.
    void readSettings();

    [[nodiscard]] const HotKeys &hotKeys() const { return m_hotKeys; }
    [[nodiscard]] const QSet<HotKeyAction> &takenHotKeys() const { return m_takenHotKeys; }
    [[nodiscard]] bool hotKeysAvailable() const { return m_hotKeysAvailable; }
    [[nodiscard]] bool notifyTracks() const { return m_notifyTracks; }
    [[nodiscard]] bool notifySchedule() const { return m_notifySchedule; }

    // Written and registered again at every assignment.
    void setHotKeys(const HotKeys &value);
    void setTakenHotKeys(const QSet<HotKeyAction> &value);
    void setNotifyTracks(bool value);
    void setNotifySchedule(bool value);

    // Gives the action the combination (none: takes its combination away); another action with
    // the same combination loses it.
    void setHotKey(const std::optional<HotKey> &key, HotKeyAction action);
    // Hands the combinations to the hot-key centre and registers them, unless it is paused;
    // nothing without an engine.
    void applyHotKeys();
    // The hot-key centre registered again on its own: these actions are refused now.
    void takeRegistration(const QSet<HotKeyAction> &taken);

    // --- recording a combination: one action at a time, the global keys paused meanwhile ---
    [[nodiscard]] const std::optional<HotKeyAction> &recordingHotKey() const { return m_recordingHotKey; }
    [[nodiscard]] QString recordingHotKeyName() const;
    // Records the action's combination: a recording of another action ends (its combination
    // kept); the global keys are let go until no action records.
    void startRecordingHotKey(HotKeyAction action);
    // Ends the recording, keeping the combination; the global keys are taken again.
    void stopRecordingHotKey();
    // Ends any recording, then takes the action's combination away.
    void clearHotKey(HotKeyAction action);
    // A press while recording: Backspace alone clears, Escape cancels, a combination is taken
    // (recording ends first, so the keys resume before the new set is registered), anything else
    // beeps and recording goes on. Nothing while no action records.
    HotKeyPress::Outcome takeHotKeyPress(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode);
    // What a refused press sounds; by default nothing.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // Plays the next (forward) or previous favourite, or featured station without favourites,
    // wrapping at both ends.
    void stepStation(bool forward);
    // What a hot key, a notification click or a widget command asks for.
    void perform(HotKeyAction action);
    // The notifications that a scheduled recording has started and has finished, when those are on.
    void notifyScheduled(const Station &station, const QDateTime &until);
    void notifyScheduleFinished(const Station &station);
    // A command of a widget button or of the program's URL scheme: logged, then carried out. A
    // station is only ever looked up by its identifier.
    void handle(const WidgetCommand &command);

Q_SIGNALS:
    void hotKeysChanged();
    void takenHotKeysChanged();
    void hotKeysAvailableChanged();
    void notifyTracksChanged();
    void notifyScheduleChanged();
    void recordingHotKeyChanged();
    // A hot key, a notification or a widget asks for the main window.
    void mainWindowWanted();
    // What a hot key or a widget command asks of the player, the recognition and the recording.
    void playPauseWanted();
    void playWanted(const Station &station);
    void recognitionWanted();
    void songSaveWanted();
    void recordingToggleWanted();
    // A line for the event log.
    void logLine(const QString &line);

private:
    void writeHotKeys();

    UserDefaults &m_defaults;
    PlaybackEngine *m_engine;
    HotKeyCenter &m_hotKeyCenter;
    Notifier &m_notifier;
    const Player &m_player;
    const StationLibrary &m_library;
    const Recording &m_recording;
    HotKeys m_hotKeys;
    QSet<HotKeyAction> m_takenHotKeys;
    bool m_hotKeysAvailable = true;
    bool m_notifyTracks = false;
    bool m_notifySchedule = false;
    std::optional<HotKeyAction> m_recordingHotKey;
    std::function<void()> m_beep;
};
