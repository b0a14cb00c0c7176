#pragma once

// Picks one audio elementary stream (MPEG audio or ADTS AAC) and the timed ID3 metadata out of
// MPEG-2 transport-stream packets. It reads only the association table, the first section of the
// map table and PES headers; CRCs, continuity counters and error flags are not checked, and
// anything malformed is skipped quietly. Not thread-safe: its owner feeds it in stream order.

#include "VelumoraCore/Stream/StreamCodec.h"

#include <QByteArray>
#include <QList>

#include <optional>

class TransportStreamDemuxer final {
public:
    static constexpr qsizetype packetSize = 188;

    struct Output {
        QByteArray audio;     // audio payload bytes of this call, in stream order
        QList<QByteArray> id3; // metadata payloads completed during this call

        bool operator==(const Output &) const = default;
    };

    TransportStreamDemuxer() = default;

    // Demuxes every whole packet of the bytes kept from the last call followed by data.
    [[nodiscard]] Output feed(const QByteArray &data);
    // The metadata payload being collected, if any (the last one of a segment ends with no
    // following start to close it).
    [[nodiscard]] QList<QByteArray> flush();
    // Forgets the stream layout, the partial packet and partial metadata; keeps the codec.
    void reset();

    [[nodiscard]] StreamCodec codec() const { return m_codec; }

    // MPEG audio or ADTS by the first frame sync in bytes[from, to); unknown without one.
    [[nodiscard]] static StreamCodec guessCodec(const QByteArray &bytes, qsizetype from, qsizetype to);

private:
    void walk(const char *bytes, qsizetype n, Output &out);
    void packet(const char *bytes, qsizetype at, Output &out);
    void parseAssociationTable(const char *bytes, qsizetype from, qsizetype to);
    void parseProgramMap(const char *bytes, qsizetype from, qsizetype to);
    void audioPath(const char *bytes, qsizetype start, qsizetype end, bool unitStart, Output &out);
    void metadataPath(const char *bytes, qsizetype start, qsizetype end, bool unitStart, Output &out);

    StreamCodec m_codec = StreamCodec::unknown;
    QByteArray m_pending; // bytes after the last whole packet, always fewer than packetSize
    std::optional<int> m_pmtPID;
    std::optional<int> m_audioPID;
    std::optional<int> m_id3PID;
    bool m_audioPESStarted = false;
    QByteArray m_id3Buffer;
};
