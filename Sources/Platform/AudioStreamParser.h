#pragma once

// A push parser for the bytes of an audio stream, in the order they arrive: it finds where the
// audio begins and which format it has, tells its listener when it is ready to produce packets,
// and hands the packets on in batches, each with a description. The stream's container is found
// from the bytes (Ogg, native FLAC, ADTS, MPEG audio, with ID3 tags skipped); network bytes never
// reach any probing that could open files or addresses.

#include "Platform/AudioCompressedBuffer.h"
#include "Platform/AudioFormat.h"

#include "VelumoraCore/Expected.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class AudioStreamParser {
public:
    // Hints for streams whose container the bytes do not tell; those that do need none.
    enum FileType : quint32 {
        noHint = 0,
        mp3File = AudioFormatID::fourCC("MPG3"),
        adtsFile = AudioFormatID::fourCC("adts"),
        flacFile = AudioFormatID::fourCC("flac"),
    };
    enum class Property : quint32 {
        readyToProducePackets = AudioFormatID::fourCC("redy"),
    };
    // Statuses: 0 for success, otherwise a four-character code.
    static constexpr qint32 unsupportedFileType = qint32(AudioFormatID::fourCC("typ?"));
    static constexpr qint32 invalidFile = qint32(AudioFormatID::fourCC("dta?"));
    // Bytes looked through for the start of the audio before the stream counts as invalid.
    static constexpr qsizetype leadingJunkLimit = 65536;
    // Largest batch of packets handed on at once.
    static constexpr quint32 batchPacketLimit = 32;
    static constexpr qsizetype batchByteLimit = 256 * 1024;
    static constexpr qsizetype batchFrameLimit = 65536;

    using PropertyListener = std::function<void(Property)>;
    // Bytes, packet count, the bytes of all packets one after another, and one description each.
    using PacketsListener = std::function<void(quint32 byteCount, quint32 packetCount, const char *bytes,
                                               const AudioPacketDescription *descriptions)>;

    [[nodiscard]] static Expected<std::unique_ptr<AudioStreamParser>, qint32>
    open(PropertyListener propertyListener, PacketsListener packetsListener, quint32 fileTypeHint);
    ~AudioStreamParser();
    AudioStreamParser(const AudioStreamParser &) = delete;
    AudioStreamParser &operator=(const AudioStreamParser &) = delete;

    // Parses the bytes, calling the listeners before it returns. No bytes at all mean the end of
    // the stream: what is held back is handed on. Once it has failed, it fails again every time.
    qint32 parseBytes(const char *bytes, qsizetype size);

    // Of the current stream, once ready; a data format is absent when the audio cannot be read.
    [[nodiscard]] std::optional<AudioStreamDescription> dataFormat() const;
    // Descriptions that a decoder may prefer to the data format, best first; absent when none.
    [[nodiscard]] std::optional<QList<AudioStreamDescription>> formatList() const;
    [[nodiscard]] std::optional<quint32> packetSizeUpperBound() const;
    // The largest packet seen so far.
    [[nodiscard]] std::optional<quint32> maximumPacketSize() const;
    // The decoder's setup from the stream's headers; empty when it needs none.
    [[nodiscard]] QByteArray magicCookie() const;

private:
    struct Private;
    explicit AudioStreamParser(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};
