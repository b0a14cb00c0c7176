#pragma once

// The program's stream decoder behind the engine's and the probe's view of it. Its buffers reach
// them as EngineParts::Buffer, and the output gets the PCM back from such a buffer.

#include "Platform/PCMBuffer.h"
#include "Velumora/Audio/EngineParts.h"

struct StreamDecoding {
    [[nodiscard]] static Expected<std::unique_ptr<EngineParts::Decoder>, StreamError>
    makeDecoder(StreamCodec codec, EngineParts::PCMCallback onPCM);

    // The decoded buffer behind one that a decoder made here handed on; null for any other.
    [[nodiscard]] static const PCMBufferRef *pcm(const EngineParts::Buffer &buffer);
};
