/*
 * Builds MPEG transport stream packets and ID3 tags in memory as input for tests. Tables and PES
 * data both pass through packet(), which brings each piece to 188 bytes, and header(), which
 * numbers the packets of each PID in m_continuity. Packets of one PID must therefore come from the
 * same writer, in the order they are sent. The ID3 functions keep no such state; their tags can
 * serve as the payload of pes().
 */
#include "Support/TransportStreamWriter.h"

#include <QStringEncoder>

namespace {

constexpr int packetSize = 188;
constexpr int payloadSize = 184;

void put16(QByteArray &out, int value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

// The 5-byte PTS field with the '0010' marker.
QByteArray pts(quint64 value)
{
    // The 33 bits are split 3, 15 and 15, each group followed by a marker bit of 1. For 90000, one
    // second at 90 kHz, the bytes are 21 00 05 BF 21.
    QByteArray out;
    out.append(char(0x21 | ((value >> 29) & 0x0E)));
    out.append(char(value >> 22));
    out.append(char(((value >> 14) & 0xFE) | 1));
    out.append(char(value >> 7));
    out.append(char(((value << 1) & 0xFE) | 1));
    return out;
}

} // namespace

QByteArray TransportStreamWriter::header(int pid, bool unitStart, bool adaptation)
{
    // A reference, so the step below is kept for the PID's next packet; the counter has 4 bits and
    // goes from 15 back to 0.
    int &counter = m_continuity[pid];
    QByteArray out;
    out.append(char(0x47));
    out.append(char((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F)));
    out.append(char(pid & 0xFF));
    out.append(char((adaptation ? 0x30 : 0x10) | counter));
    counter = (counter + 1) & 0x0F;
    return out;
}

QByteArray TransportStreamWriter::packet(int pid, bool unitStart, const QByteArray &payload)
{
    const QByteArray body = payload.left(payloadSize);
    // A short body is filled up in front, by an adaptation field. With 100 bytes, stuffing is 84:
    // a length byte of 83, a flags byte and 82 bytes of FF. With 183 bytes, the length byte 0
    // alone fills the gap.
    const int stuffing = payloadSize - int(body.size());
    QByteArray out = header(pid, unitStart, stuffing > 0);
    if (stuffing > 0) {
        out.append(char(stuffing - 1)); // adaptation field length
        if (stuffing > 1) {
            out.append(char(0x00)); // no adaptation flags
            out.append(QByteArray(stuffing - 2, char(0xFF)));
        }
    }
    out.append(body);
    Q_ASSERT(out.size() == packetSize);
    return out;
}

QByteArray TransportStreamWriter::section(quint8 tableID, const QByteArray &body)
{
    // table id, section length (body + 5 bytes of table header after the length + CRC), table
    // id extension, version, section numbers; the CRC is not computed (readers skip it).
    QByteArray out;
    out.append(char(0x00)); // pointer field
    out.append(char(tableID));
    // The low 12 bits are the length. One program has a body of 4 bytes, so the length is 13 and
    // the field B00D.
    put16(out, 0xB000 | int(body.size() + 5 + 4));
    put16(out, 1);
    out.append(char(0xC1));
    out.append(char(0x00));
    out.append(char(0x00));
    out.append(body);
    out.append(QByteArray(4, char(0xAA)));
    return out;
}

QByteArray TransportStreamWriter::associationTable(const QList<std::pair<int, int>> &programs)
{
    QByteArray body;
    for (const auto &[number, pid] : programs) {
        put16(body, number);
        put16(body, 0xE000 | pid);
    }
    QByteArray payload = section(0x00, body);
    // Filled to 184 bytes, so packet() adds no adaptation field. The table has to fit one packet:
    // section() adds 13 bytes, which leaves 171, or 42 programs.
    payload.append(QByteArray(payloadSize - payload.size(), char(0xFF)));
    return packet(0, true, payload);
}

QByteArray TransportStreamWriter::programMap(int pmtPID, const QList<Stream> &streams, int programInfoLength)
{
    QByteArray body;
    put16(body, 0xE000 | 0x1FFF); // no PCR PID
    put16(body, 0xF000 | programInfoLength);
    // Filler of the announced length, which a reader has to step over to reach the streams.
    body.append(QByteArray(programInfoLength, char(0x05)));
    for (const Stream &stream : streams) {
        body.append(char(stream.type));
        put16(body, 0xE000 | stream.pid);
        put16(body, 0xF000);
    }
    QByteArray payload = section(0x02, body);
    payload.append(QByteArray(payloadSize - payload.size(), char(0xFF)));
    return packet(pmtPID, true, payload);
}

QByteArray TransportStreamWriter::pes(int pid, quint8 streamID, const QByteArray &payload)
{
    QByteArray pesBytes;
    pesBytes.append("\x00\x00\x01", 3);
    pesBytes.append(char(streamID));
    // The 8 bytes are the two flag bytes, the header length and the 5-byte PTS. A payload of 65527
    // bytes still fits the 16-bit field; from 65528 on, 0 is written, meaning no stated length.
    const qsizetype length = payload.size() + 8;
    put16(pesBytes, length <= 0xFFFF ? int(length) : 0);
    pesBytes.append(char(0x84)); // data alignment
    pesBytes.append(char(0x80)); // PTS present
    pesBytes.append(char(5));
    pesBytes.append(pts(90000));
    pesBytes.append(payload);

    QByteArray out;
    // Only the first packet is marked as a unit start; the last, if short, is stuffed by packet().
    for (qsizetype at = 0; at < pesBytes.size(); at += payloadSize)
        out.append(packet(pid, at == 0, pesBytes.mid(at, payloadSize)));
    return out;
}

QByteArray TransportStreamWriter::syncsafe(quint32 value)
{
    // Seven bits to a byte with the top bit clear, so 257 becomes 00 00 02 01. Bits above the 28th
    // are dropped.
    QByteArray out;
    out.append(char((value >> 21) & 0x7F));
    out.append(char((value >> 14) & 0x7F));
    out.append(char((value >> 7) & 0x7F));
    out.append(char(value & 0x7F));
    return out;
}

QByteArray TransportStreamWriter::bigEndian32(quint32 value)
{
    QByteArray out;
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
    return out;
}

QByteArray TransportStreamWriter::id3Tag(const QList<std::pair<QByteArray, QByteArray>> &frames, int version,
                                         int padding, quint8 flags)
{
    QByteArray body;
    for (const auto &[id, frame] : frames) {
        body.append(id.left(4));
        // Version 4 writes frame sizes syncsafe, version 3 as plain numbers: 200 is 00 00 01 48 or
        // 00 00 00 C8.
        body.append(version >= 4 ? syncsafe(quint32(frame.size())) : bigEndian32(quint32(frame.size())));
        body.append("\x00\x00", 2);
        body.append(frame);
    }
    body.append(QByteArray(padding, char(0)));
    QByteArray tag("ID3");
    tag.append(char(version));
    tag.append(char(0));
    tag.append(char(flags));
    // Syncsafe in either version; it counts frames and padding but not the 10-byte tag header.
    tag.append(syncsafe(quint32(body.size())));
    tag.append(body);
    return tag;
}

QByteArray TransportStreamWriter::textBody(const QString &text, quint8 encoding)
{
    QByteArray out(1, char(encoding));
    switch (encoding) {
    case 0:
        out.append(text.toLatin1());
        break;
    case 1: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        // The byte order mark is written by hand, as the encoder adds none by default; encoding 2
        // goes without one.
        out.append("\xFF\xFE", 2);
        out.append(encoder.encode(text));
        break;
    }
    case 2: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        out.append(encoder.encode(text));
        break;
    }
    default:
        out.append(text.toUtf8());
        break;
    }
    return out;
}
