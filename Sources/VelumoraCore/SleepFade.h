#pragma once

// How loud the sound is while the sleep timer fades out: the square of the remaining fraction
// of the fade, so the fade sounds even to the ear.

namespace SleepFade {

// 1 while at least fadeSeconds remain, (remaining / fade)² during the fade, 0 at and after the
// end. With a fade of 0 seconds the factor is 1 until the end and 0 after it.
[[nodiscard]] float factor(double remainingSeconds, double fadeSeconds);

} // namespace SleepFade
