#pragma once

// The sleep timer: pauses the player at a chosen moment, or once the title on air has changed,
// fading the sound out before it. The title change and a new play reach it, and its pause and log
// lines leave it, through the connections the model makes.

#include "Velumora/Model/SleepTimer.h"
#include "VelumoraCore/TrackInfo.h"

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>

#include <chrono>
#include <functional>
#include <optional>

class PlaybackEngine;
class Player;
class ServiceClock;

class Sleep final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(SleepTimer sleepTimer READ sleepTimer WRITE setSleepTimer NOTIFY sleepTimerChanged)

public:
    // The minutes a sleep timer takes; others are clamped to them.
    static constexpr int sleepMinutesMin = 1;
    static constexpr int sleepMinutesMax = 1440;

    struct Timings {
        // The ticker, and its pace while the volume fades.
        std::chrono::milliseconds tick {1000};
        std::chrono::milliseconds fastTick {100};
        // The fade before a timer of minutes pauses.
        std::chrono::milliseconds fade {30000};
        // After this track: the least wait once the title changed, and the longest fade.
        std::chrono::milliseconds afterTrackDelay {2000};
        std::chrono::milliseconds afterTrackFade {5000};
    };

    // The engine may be none (a model without sound).
    Sleep(const Player &player, PlaybackEngine *engine, std::function<QDateTime()> now, ServiceClock &clock, QObject *parent);

    [[nodiscard]] const Timings &timings() const { return m_timings; }
    void setTimings(const Timings &timings) { m_timings = timings; }

    [[nodiscard]] const SleepTimer &sleepTimer() const { return m_sleepTimer; }
    void setSleepTimer(const SleepTimer &value);

    // Pauses after that many minutes (clamped to 1…1440), the last 30 s fading.
    Q_INVOKABLE void setSleepTimerMinutes(int minutes);
    // Pauses once the title on air has changed and the audio queued then has been heard.
    Q_INVOKABLE void sleepAfterThisTrack();
    Q_INVOKABLE void cancelSleepTimer();
    // The volume factor the sleep timer asks for now, 0…1.
    [[nodiscard]] float sleepFadeFactor() const;
    // Hands that factor to the output.
    void applyFade();
    // (Re)starts the sleep ticker: every 0.1 s when fast, else every second.
    void startSleepTicker(bool fast);
    void tickSleepTimer();
    // The player's title changed: an after-this-track timer starts its short fading stop when a
    // title that was there changes or goes.
    void titleChanged();
    // The running sleep ticker's interval; none when it is not running.
    [[nodiscard]] std::optional<std::chrono::milliseconds> sleepTickerInterval() const { return m_sleepTickerInterval; }

Q_SIGNALS:
    void sleepTimerChanged();
    // The timer ran out while the player played: it is to pause now.
    void pauseDue();
    // A line for the event log.
    void logLine(const QString &line);

private:
    void stopSleepTicker();
    void scheduleSleepTick(quint64 ticker);
    // The output's fade factor, on an engine that plays aloud; the output sets its mixer to the
    // user's volume times it.
    void setFade(float factor);

    const Player &m_player;
    PlaybackEngine *m_engine;
    std::function<QDateTime()> m_now;
    ServiceClock &m_clock;
    Timings m_timings;
    SleepTimer m_sleepTimer = SleepTimer::off;
    // Each ticker is numbered; a wait that finds a newer number was cancelled.
    quint64 m_sleepTickers = 0;
    std::optional<std::chrono::milliseconds> m_sleepTickerInterval;
};
