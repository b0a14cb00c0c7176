#pragma once

// Writes MPEG-2 transport-stream packets for tests: association and map tables, PES packets cut
// into 188-byte packets, and ID3v2 tags, with the faults real streams show (continuity jumps,
// junk between packets) left to the caller.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class TransportStreamWriter {
public:
    struct Stream {
        quint8 type; // 0x03/0x04 MPEG audio, 0x0F ADTS AAC, 0x15 metadata in PES, 0x1B video, ...
        int pid;
    };

    // One packet each; programs are (program number, PID) pairs, number 0 naming the network PID.
    QByteArray associationTable(const QList<std::pair<int, int>> &programs);
    QByteArray associationTable(int pmtPID) { return associationTable({{1, pmtPID}}); }
    QByteArray programMap(int pmtPID, const QList<Stream> &streams, int programInfoLength = 0);

    // A PES with the stream id and payload, cut into packets; the last one is padded with
    // adaptation-field stuffing. Stream ids: 0xC0 MPEG audio, 0xBD private (timed metadata), 0xE0 video.
    QByteArray pes(int pid, quint8 streamID, const QByteArray &payload);

    // One packet with a raw 184-byte (or shorter, then stuffed) payload and the given flags.
    QByteArray packet(int pid, bool unitStart, const QByteArray &payload);

    // Makes the next packet of the PID carry this continuity counter.
    void setContinuity(int pid, int counter) { m_continuity[pid] = counter & 0x0F; }

    // An ID3v2 tag of the major version (3 or 4) with the frames in order (id, body).
    static QByteArray id3Tag(const QList<std::pair<QByteArray, QByteArray>> &frames, int version = 4,
                             int padding = 0, quint8 flags = 0);
    // A text frame body: the encoding byte, then the text in that encoding.
    static QByteArray textBody(const QString &text, quint8 encoding = 3);
    // Four bytes of 7 bits each, most significant first.
    static QByteArray syncsafe(quint32 value);
    static QByteArray bigEndian32(quint32 value);

private:
    QByteArray header(int pid, bool unitStart, bool adaptation);
    QByteArray section(quint8 tableID, const QByteArray &body);
    QHash<int, int> m_continuity;
};
