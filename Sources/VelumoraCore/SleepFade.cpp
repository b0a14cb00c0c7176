/*
 * Computes the sleep timer's volume factor from two durations.
 */
#include "VelumoraCore/SleepFade.h"

namespace SleepFade {

float factor(double remainingSeconds, double fadeSeconds)
{
    // Negated so that a NaN also gives full volume.
    if (!(remainingSeconds < fadeSeconds))
        return 1.0F;
    // Here the fade is longer than a positive remainder, so the division is never by zero.
    if (remainingSeconds > 0) {
        const auto fraction = static_cast<float>(remainingSeconds / fadeSeconds);
        return fraction * fraction;
    }
    return 0.0F;
}

} // namespace SleepFade
