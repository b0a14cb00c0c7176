/*
 * Builds the until timer, keeping its end in UTC.
 */
#include "Velumora/Model/SleepTimer.h"

SleepTimer SleepTimer::untilTime(const QDateTime &end, double fade)
{
    SleepTimer timer(until);
    timer.m_end = end.toUTC();
    timer.m_fade = fade;
    return timer;
}
