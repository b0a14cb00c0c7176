#pragma once

// Finds where compressed audio frames begin in a stream that arrives in chunks of any size: MPEG
// audio frames (layers I to III of MPEG-1, MPEG-2 and MPEG-2.5) and AAC in ADTS frames. The
// recorder cuts files only at these starts and counts its recordings' length in samples.

#include "VelumoraCore/Stream/StreamCodec.h"

#include <QByteArray>
#include <QList>

#include <optional>

class AudioFrameScanner {
public:
    enum class Format : quint8 { mp3, adts };

    struct Frame {
        // Position of the frame's first header byte, counted from the start of the chunk just
        // scanned; negative when the header began in bytes kept back from earlier chunks.
        qint64 offset = 0;
        qint64 samples = 0; // per channel

        bool operator==(const Frame &) const = default;
    };

    explicit AudioFrameScanner(Format format) : m_format(format) {}
    // MP3 and AAC streams have a scanner; the other codecs none.
    [[nodiscard]] static std::optional<AudioFrameScanner> fromCodec(StreamCodec codec);

    // The frames whose headers are accepted in this chunk, in stream order; each frame is reported
    // once. A header is accepted when the one a frame further also is, or right after an accepted
    // frame; bytes that form no frame are skipped.
    [[nodiscard]] QList<Frame> scan(const QByteArray &chunk);

    [[nodiscard]] Format format() const { return m_format; }
    // Of the last accepted frame; 0 until one is accepted.
    [[nodiscard]] qint64 sampleRate() const { return m_sampleRate; }
    // Bytes kept back for the next chunk (an incomplete header, or one waiting for its successor).
    [[nodiscard]] qsizetype pendingSize() const { return m_pending.size(); }
    // Bytes at the end of the chunks so far that belong to the last frame reported, whose end has
    // not arrived yet (0 when the last frame is whole).
    [[nodiscard]] qsizetype unfinishedSize() const { return m_skip > 0 ? qsizetype(m_frameLength - m_skip) : 0; }

    // Beyond this many bytes a header stops waiting for its successor and is taken unconfirmed.
    static constexpr qsizetype confirmationWindow = 0x3FFF;

private:
    struct Header {
        qint64 length = 0; // bytes, header included
        qint64 samples = 0;
        qint64 sampleRate = 0;
    };
    // The caller guarantees 4 (MPEG) or 7 (ADTS) bytes from the position.
    [[nodiscard]] static std::optional<Header> mp3Header(const QByteArray &bytes, qsizetype at);
    [[nodiscard]] static std::optional<Header> adtsHeader(const QByteArray &bytes, qsizetype at);
    [[nodiscard]] std::optional<Header> header(const QByteArray &bytes, qsizetype at) const;
    [[nodiscard]] qsizetype headerLength() const { return m_format == Format::mp3 ? 4 : 7; }

    Format m_format;
    qint64 m_sampleRate = 0;
    QByteArray m_pending;
    qint64 m_skip = 0;    // bytes of the current frame still to pass over
    qint64 m_frameLength = 0; // of the last frame reported
    bool m_synced = false; // the last frames were accepted in an unbroken run
};
