#pragma once

// Separates the ICY metadata blocks that a stream server interleaves with the audio (one length
// byte after every interval of audio bytes, then sixteen times that many bytes of text) across
// reads of any size.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

class ICYDemuxer {
public:
    struct Piece {
        enum class Kind { audio, metadata };

        Kind kind = Kind::audio;
        QByteArray bytes; // audio: never empty; metadata: one whole block of 16 to 4080 bytes

        [[nodiscard]] static Piece audio(QByteArray bytes) { return {Kind::audio, std::move(bytes)}; }
        [[nodiscard]] static Piece metadata(QByteArray bytes) { return {Kind::metadata, std::move(bytes)}; }
        bool operator==(const Piece &) const = default;
    };

    // All audio bytes of one call joined, and the blocks it completed.
    struct Split {
        QByteArray audio;
        QList<QByteArray> metadata;

        bool operator==(const Split &) const = default;
    };

    // The interval is at least 1 (a head never announces less).
    explicit ICYDemuxer(qint64 metaInterval);

    [[nodiscard]] qint64 metaInterval() const { return m_metaInterval; }

    // The pieces the bytes complete, in stream order. A block split over several calls comes out
    // of the call that brings its last byte; an empty block (length byte 0) leaves the audio on
    // both sides as one piece.
    [[nodiscard]] QList<Piece> pieces(QByteArrayView bytes);
    [[nodiscard]] Split feed(QByteArrayView bytes);

private:
    enum class State { audio, metadata, length };

    template <typename AudioSink, typename BlockSink>
    void run(QByteArrayView bytes, AudioSink &&audio, BlockSink &&block);

    qint64 m_metaInterval;
    State m_state = State::audio;
    qint64 m_left;          // audio: bytes before the next length byte; metadata: block bytes to come
    QByteArray m_collected; // metadata: the block so far
};
