/*
 * Reads the steady clock in nanoseconds, unaffected by changes of the wall time.
 */
#include "Platform/PlayerClock.h"

#include <chrono>

qint64 PlayerClock::hostTimeNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
