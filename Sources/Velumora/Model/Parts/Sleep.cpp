#include "Velumora/Model/Parts/Sleep.h"

#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Services/ServiceClock.h"

#include <algorithm>
#include <cmath>

namespace {

// The fast ticker starts this long before the fade does, so the fade's first step is on time.
constexpr double fastTickLead = 1.0;

double seconds(std::chrono::milliseconds duration)
{
    return double(duration.count()) / 1000.0;
}

} // namespace

Sleep::Sleep(const Player &player, PlaybackEngine *engine, std::function<QDateTime()> now, ServiceClock &clock, QObject *parent)
    : QObject(parent), m_player(player), m_engine(engine), m_now(std::move(now)), m_clock(clock)
{
}

void Sleep::setSleepTimer(const SleepTimer &value)
{
    if (m_sleepTimer == value)
        return;
    m_sleepTimer = value;
    Q_EMIT sleepTimerChanged();
}

void Sleep::applyFade()
{
    setFade(sleepFadeFactor());
}

void Sleep::setFade(float factor)
{
    if (m_engine && !m_engine->isSilent())
        m_engine->setFadeFactor(factor);
}

void Sleep::setSleepTimerMinutes(int minutes)
{
    // The menus offer a few choices; a stored or scripted count outside the range is clamped so
    // that the end cannot overflow.
    const int clamped = std::clamp(minutes, sleepMinutesMin, sleepMinutesMax);
    setSleepTimer(SleepTimer::untilTime(m_now().addSecs(qint64(clamped) * 60), seconds(m_timings.fade)));
    setFade(1);
    startSleepTicker(false);
    Q_EMIT logLine(QStringLiteral("Sleep timer: ") + QString::number(clamped) + QStringLiteral(" min"));
}

void Sleep::sleepAfterThisTrack()
{
    setSleepTimer(SleepTimer::afterTrack);
    setFade(1);
    // Nothing to drive while waiting for the title to change.
    stopSleepTicker();
    Q_EMIT logLine(QStringLiteral("Sleep timer: after this track"));
}

void Sleep::titleChanged()
{
    const std::optional<TrackInfo> &previous = m_player.previousTrack();
    if (m_sleepTimer.kind() != SleepTimer::afterTrack || !previous || m_player.track() == previous)
        return;
    // The audio already queued at the change is the end of the title: stop once it is heard.
    double queued = 0;
    if (m_engine && !m_engine->isSilent()) {
        queued = m_engine->queuedSeconds();
        if (!std::isfinite(queued) || queued < 0)
            queued = 0;
    }
    const double delay = std::max(seconds(m_timings.afterTrackDelay), queued);
    const double fade = std::min(delay, seconds(m_timings.afterTrackFade));
    setSleepTimer(SleepTimer::untilTime(m_now().addMSecs(qint64(std::llround(delay * 1000))), fade));
    startSleepTicker(true);
}

void Sleep::cancelSleepTimer()
{
    setSleepTimer(SleepTimer::off);
    stopSleepTicker();
    setFade(1);
}

float Sleep::sleepFadeFactor() const
{
    if (m_sleepTimer.kind() != SleepTimer::until)
        return 1;
    const double remaining = double(m_now().msecsTo(m_sleepTimer.end())) / 1000.0;
    const double fade = m_sleepTimer.fade();
    if (remaining >= fade)
        return 1;
    if (remaining <= 0)
        return 0;
    // Slowly at first and steeply at the end: half the fade left is a quarter of the volume.
    const auto part = float(remaining / fade);
    return part * part;
}

void Sleep::startSleepTicker(bool fast)
{
    const quint64 ticker = ++m_sleepTickers;
    m_sleepTickerInterval = fast ? m_timings.fastTick : m_timings.tick;
    scheduleSleepTick(ticker);
}

void Sleep::stopSleepTicker()
{
    ++m_sleepTickers;
    m_sleepTickerInterval.reset();
}

void Sleep::scheduleSleepTick(quint64 ticker)
{
    if (!m_sleepTickerInterval)
        return;
    m_clock.after(*m_sleepTickerInterval, this, [this, ticker] {
        if (ticker != m_sleepTickers)
            return;
        tickSleepTimer();
        // Unless the tick stopped this ticker or started another.
        if (ticker == m_sleepTickers)
            scheduleSleepTick(ticker);
    });
}

void Sleep::tickSleepTimer()
{
    if (m_sleepTimer.kind() != SleepTimer::until) {
        stopSleepTicker();
        return;
    }
    const double remaining = double(m_now().msecsTo(m_sleepTimer.end())) / 1000.0;
    if (remaining <= 0) {
        stopSleepTicker();
        setSleepTimer(SleepTimer::off);
        if (m_player.state().isActive()) {
            // The fade stays where it ended; the next play() starts at the timer's factor, then 1.
            Q_EMIT pauseDue();
            Q_EMIT logLine(QStringLiteral("Sleep timer: paused"));
            if (m_engine)
                m_engine->stop();
        } else {
            setFade(1);
        }
        return;
    }
    if (remaining <= m_sleepTimer.fade() + fastTickLead && m_sleepTickerInterval && *m_sleepTickerInterval > m_timings.fastTick)
        startSleepTicker(true);
    setFade(sleepFadeFactor());
}
