/*
 * Reserves the largest batch at once; the capacity is widened to size_t before multiplying, so the
 * product is not cut to 32 bits.
 */
#include "Platform/AudioCompressedBuffer.h"

AudioCompressedBuffer::AudioCompressedBuffer(const AudioFormat &format, quint32 packetCapacity, quint32 maximumPacketSize)
    : m_format(format), m_packetCapacity(packetCapacity), m_maximumPacketSize(maximumPacketSize),
      m_data(std::size_t(packetCapacity) * maximumPacketSize), m_descriptions(packetCapacity)
{
}
