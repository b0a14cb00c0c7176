#pragma once

// A buffer of decoded audio: 32-bit float samples in the layout its format gives (one array per
// channel, or one interleaved array), with room for frameCapacity frames of which frameLength hold
// audio. Buffers are handed on as shared, and not written once handed on.

#include "Platform/AudioFormat.h"

#include <QtGlobal>

#include <memory>

class PCMBuffer {
public:
    // A PCM format and a capacity; absent for a compressed format.
    [[nodiscard]] static std::shared_ptr<PCMBuffer> make(const AudioFormat &format, quint32 frameCapacity);

    [[nodiscard]] const AudioFormat &format() const { return m_format; }
    [[nodiscard]] quint32 frameCapacity() const { return m_frameCapacity; }
    [[nodiscard]] quint32 frameLength() const { return m_frameLength; }
    // Clamped to the capacity.
    void setFrameLength(quint32 frames);
    // Lets go of the room past the frames that hold audio: a decoder asks for room to spare, and
    // seconds of buffers wait in the output's queue.
    void shrinkToFit();

    // Arrays of samples: channelCount of them for a non-interleaved format, one otherwise.
    [[nodiscard]] quint32 bufferCount() const;
    // Distance between a channel's successive samples in the array: 1, or the channel count.
    [[nodiscard]] quint32 stride() const;
    [[nodiscard]] float *floatChannelData(quint32 buffer);
    [[nodiscard]] const float *floatChannelData(quint32 buffer) const;

    PCMBuffer(const AudioFormat &format, quint32 frameCapacity);

private:
    AudioFormat m_format;
    quint32 m_frameCapacity;
    quint32 m_frameLength = 0;
    // Not cleared when made: decoders fill what they hand on.
    std::unique_ptr<float[]> m_samples;
};

using PCMBufferRef = std::shared_ptr<PCMBuffer>;
