#pragma once

// The program's stream decoder in the engine's and the probe's terms: its PCM goes straight to the
// output, and the owner hears only how much there was and what the output made of it.

#include "Velumora/Audio/EngineParts.h"

struct StreamDecoding {
    [[nodiscard]] static Expected<std::unique_ptr<EngineParts::Decoder>, StreamError>
    makeDecoder(StreamCodec codec, EngineParts::Output *output, EngineParts::DecodedCallback onDecoded);
};
