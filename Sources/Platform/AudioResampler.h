#pragma once

// Converts one whole block of float PCM to another sample rate in a single pass (libswresample),
// for audio that is handed on as a clip rather than played.

#include "Platform/PCMBuffer.h"

class AudioResampler {
public:
    // The input's frames at `outputRate`, same channels and layout, into a new buffer of
    // `frameCapacity` frames (what does not fit is dropped); none when a rate is not a whole number
    // of Hz above 0 or the resampler fails.
    [[nodiscard]] static PCMBufferRef convert(const PCMBuffer &input, double outputRate, quint32 frameCapacity);
};
