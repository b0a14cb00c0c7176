/*
 * All arrays share one allocation, each starting a whole capacity of frames after the one before,
 * so the capacity fixes both the room and where a channel is found. The format decides whether
 * there is one interleaved array or one per channel.
 */
#include "Platform/PCMBuffer.h"

#include <algorithm>
#include <cstring>

std::shared_ptr<PCMBuffer> PCMBuffer::make(const AudioFormat &format, quint32 frameCapacity)
{
    if (!format.isPCM())
        return nullptr;
    return std::make_shared<PCMBuffer>(format, frameCapacity);
}

// Widening to size_t before multiplying keeps large capacities from wrapping at 32 bits.
PCMBuffer::PCMBuffer(const AudioFormat &format, quint32 frameCapacity)
    : m_format(format), m_frameCapacity(frameCapacity),
      m_samples(std::make_unique_for_overwrite<float[]>(std::size_t(frameCapacity) * std::max<quint32>(format.channelCount(), 1)))
{
}

void PCMBuffer::setFrameLength(quint32 frames)
{
    m_frameLength = std::min(frames, m_frameCapacity);
}

// Set the frame length first, as it starts at 0 and all beyond it is dropped. Pointers obtained
// earlier become invalid.
void PCMBuffer::shrinkToFit()
{
    if (m_frameLength == m_frameCapacity)
        return;
    const quint32 channels = std::max<quint32>(m_format.channelCount(), 1);
    auto samples = std::make_unique_for_overwrite<float[]>(std::size_t(m_frameLength) * channels);
    // Each array keeps its first frameLength frames; one channel's array follows the other's.
    const std::size_t perArray = std::size_t(m_frameLength) * stride();
    // With capacity 4096 and length 1000, the second channel moves from offset 4096 to 1000. The
    // old capacity must stay in place until the copying ends, since floatChannelData computes from
    // it.
    for (quint32 buffer = 0; buffer < bufferCount(); ++buffer)
        std::memcpy(samples.get() + buffer * perArray, floatChannelData(buffer), perArray * sizeof(float));
    m_samples = std::move(samples);
    m_frameCapacity = m_frameLength;
}

quint32 PCMBuffer::bufferCount() const
{
    return m_format.isInterleaved() ? 1 : m_format.channelCount();
}

quint32 PCMBuffer::stride() const
{
    return m_format.isInterleaved() ? m_format.channelCount() : 1;
}

float *PCMBuffer::floatChannelData(quint32 buffer)
{
    if (buffer >= bufferCount())
        return nullptr;
    return m_samples.get() + std::size_t(buffer) * m_frameCapacity;
}

const float *PCMBuffer::floatChannelData(quint32 buffer) const
{
    return const_cast<PCMBuffer *>(this)->floatChannelData(buffer);
}
