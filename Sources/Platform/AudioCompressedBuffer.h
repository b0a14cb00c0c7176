#pragma once

// A batch of compressed packets handed to the converter: the bytes one after another and a
// description of each packet.

#include "Platform/AudioFormat.h"

#include <QtGlobal>

#include <vector>

// Where one packet lies in a run of bytes (16 bytes, as parsers describe packets).
struct AudioPacketDescription {
    qint64 startOffset = 0;
    quint32 variableFramesInPacket = 0;
    quint32 dataByteSize = 0;

    bool operator==(const AudioPacketDescription &) const = default;
};
static_assert(sizeof(AudioPacketDescription) == 16);

class AudioCompressedBuffer {
public:
    AudioCompressedBuffer(const AudioFormat &format, quint32 packetCapacity, quint32 maximumPacketSize);

    [[nodiscard]] const AudioFormat &format() const { return m_format; }
    [[nodiscard]] quint32 packetCapacity() const { return m_packetCapacity; }
    [[nodiscard]] quint32 maximumPacketSize() const { return m_maximumPacketSize; }
    [[nodiscard]] qint64 byteCapacity() const { return qint64(m_data.size()); }

    [[nodiscard]] char *data() { return m_data.data(); }
    [[nodiscard]] const char *data() const { return m_data.data(); }
    [[nodiscard]] quint32 byteLength() const { return m_byteLength; }
    void setByteLength(quint32 bytes) { m_byteLength = bytes; }
    [[nodiscard]] quint32 packetCount() const { return m_packetCount; }
    void setPacketCount(quint32 packets) { m_packetCount = packets; }
    [[nodiscard]] AudioPacketDescription *packetDescriptions() { return m_descriptions.data(); }
    [[nodiscard]] const AudioPacketDescription *packetDescriptions() const { return m_descriptions.data(); }

private:
    AudioFormat m_format;
    quint32 m_packetCapacity;
    quint32 m_maximumPacketSize;
    std::vector<char> m_data;
    std::vector<AudioPacketDescription> m_descriptions;
    quint32 m_byteLength = 0;
    quint32 m_packetCount = 0;
};
