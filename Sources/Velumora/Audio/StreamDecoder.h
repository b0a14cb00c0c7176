#pragma once

// Turns the compressed bytes of one radio stream, in the order they arrive, into buffers of 32-bit
// float PCM, non-interleaved, with one or two channels at the stream's own rate. Each buffer goes
// to onPCM at once, on the caller's thread, before feed returns.
//
// Not thread-safe: its owner creates it, feeds it, flushes it and reads it on one serial queue.

#include "Platform/AudioFormat.h"
#include "Platform/PCMBuffer.h"
#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AudioConverter;
class AudioStreamParser;
struct AudioPacketDescription;

class StreamDecoder {
public:
    struct Failure {
        enum class Kind { open, parse, unsupported };
        Kind kind = Kind::unsupported;
        // The parser's status for open and parse.
        qint32 status = 0;

        [[nodiscard]] static Failure open(qint32 status) { return {Kind::open, status}; }
        [[nodiscard]] static Failure parse(qint32 status) { return {Kind::parse, status}; }
        [[nodiscard]] static Failure unsupported() { return {Kind::unsupported, 0}; }
        // The user-facing text.
        [[nodiscard]] QString description() const;
        bool operator==(const Failure &) const = default;
    };

    // Packets handed to the converter while it has not yet made a single frame, past which the
    // stream counts as one it cannot decode.
    static constexpr qint64 silentPacketLimit = 200;

    [[nodiscard]] static Expected<std::unique_ptr<StreamDecoder>, Failure> make(StreamCodec codec);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder &) = delete;
    StreamDecoder &operator=(const StreamDecoder &) = delete;

    // Once it has failed, every later feed fails with the same error.
    Expected<void, Failure> feed(const QByteArray &bytes);
    // At the end of a stream: hands on what the parser still holds and drains the converter.
    void flush();

    // "MP3, 44100 Hz, 2 ch"; absent until the format is known.
    [[nodiscard]] std::optional<QString> formatDescription() const;
    [[nodiscard]] qint64 decodedFrames() const { return m_decodedFrames; }

    // The name and facts of a compressed format as formatDescription gives them.
    [[nodiscard]] static QString describe(const AudioFormat &format);

    // Set by the owner before the first feed.
    std::function<void(const PCMBufferRef &)> onPCM;

private:
    StreamDecoder() = default;
    void propertyChanged(quint32 property);
    void packetsArrived(quint32 byteCount, quint32 packetCount, const char *bytes, const AudioPacketDescription *descriptions);
    void deliver(const PCMBufferRef &buffer);

    std::unique_ptr<AudioStreamParser> m_parser;
    std::optional<AudioFormat> m_inputFormat;
    std::optional<AudioFormat> m_outputFormat;
    std::unique_ptr<AudioConverter> m_converter;
    quint32 m_maximumPacketSize = 0;
    std::optional<Failure> m_failure;
    qint64 m_silentPackets = 0;
    qint64 m_decodedFrames = 0;
};
