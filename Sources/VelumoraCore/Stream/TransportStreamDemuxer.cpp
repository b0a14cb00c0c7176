/*
 * Cuts the incoming bytes into 188-byte packets and routes each payload by its PID. PID 0 leads to
 * the program map, and the map names the audio and metadata PIDs; an audio PES header can also
 * settle the audio PID before a map arrives. Audio bytes go straight to the output, while metadata
 * gathers in a buffer until the next unit start or a flush closes it. The PIDs, the partial packet
 * and the open metadata persist between calls, so chunks may be cut anywhere but must come in
 * order.
 */
#include "VelumoraCore/Stream/TransportStreamDemuxer.h"

namespace {

constexpr char syncByte = 0x47;

// The cast keeps bytes from 0x80 up from turning negative where char is signed, which would spoil
// the masks, shifts and comparisons below.
quint8 at(const char *bytes, qsizetype i)
{
    return quint8(bytes[i]);
}

// Reads three bytes unchecked; callers test the range first.
bool hasStartCode(const char *bytes, qsizetype k)
{
    return at(bytes, k) == 0 && at(bytes, k + 1) == 0 && at(bytes, k + 2) == 1;
}

// The stream id of a PES header at k.
std::optional<quint8> pesStreamID(const char *bytes, qsizetype k, qsizetype end)
{
    if (k + 4 > end || !hasStartCode(bytes, k))
        return std::nullopt;
    return at(bytes, k + 3);
}

// Where the payload of the PES header at k begins; may be at or past end.
std::optional<qsizetype> pesPayload(const char *bytes, qsizetype k, qsizetype end)
{
    if (k + 9 > end || !hasStartCode(bytes, k))
        return std::nullopt;
    // Byte 8 holds the length of the optional header fields, so with a value of 5 the payload
    // begins at k + 14.
    return k + 9 + at(bytes, k + 8);
}

// The low five bits of the first byte are the high bits of the PID: 0x41 0x00 gives 0x100, the
// flag bits being masked off.
int pid13(const char *bytes, qsizetype k)
{
    return (at(bytes, k) & 0x1F) << 8 | at(bytes, k + 1);
}

// The same for twelve bits: 0xB0 0x0D gives 13.
int length12(const char *bytes, qsizetype k)
{
    return (at(bytes, k) & 0x0F) << 8 | at(bytes, k + 1);
}

StreamCodec guess(const char *bytes, qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k + 1 < to; ++k) {
        // Both formats start with eleven set bits. The mask keeps the layer bits, which are zero
        // in ADTS: 0xF1 & 0xF6 is 0xF0, so AAC, while 0xFB & 0xF6 is 0xF2, so MPEG audio.
        if (at(bytes, k) == 0xFF && at(bytes, k + 1) >= 0xE0)
            return (at(bytes, k + 1) & 0xF6) == 0xF0 ? StreamCodec::aac : StreamCodec::mp3;
    }
    return StreamCodec::unknown;
}

} // namespace

StreamCodec TransportStreamDemuxer::guessCodec(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    // Clamping keeps the scan inside the array; an empty or reversed range gives unknown.
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, bytes.size());
    return guess(bytes.constData(), from, to);
}

TransportStreamDemuxer::Output TransportStreamDemuxer::feed(const QByteArray &data)
{
    Output out;
    // Only a partial packet left from the last call needs a copy; the rest is read in place.
    if (m_pending.isEmpty()) {
        walk(data.constData(), data.size(), out);
    } else {
        const QByteArray joined = m_pending + data;
        // Cleared before the walk, which stores a new remainder here only if there is one; old
        // bytes left in place would be read twice. The walk reads from the joined copy, so it may
        // overwrite this member.
        m_pending.clear();
        walk(joined.constData(), joined.size(), out);
    }
    return out;
}

void TransportStreamDemuxer::walk(const char *bytes, qsizetype n, Output &out)
{
    if (n < packetSize) {
        m_pending = QByteArray(bytes, n);
        return;
    }
    out.audio.reserve(out.audio.size() + n);
    qsizetype i = 0;
    // At the top of each round a whole packet's length is available at i, so the packet's fixed
    // header can be read without further checks.
    for (;;) {
        qsizetype p = 0;
        if (bytes[i] == syncByte) {
            packet(bytes, i, out);
            p = i + packetSize;
        } else {
            // Resynchronise on a sync byte that another one confirms a packet later; in the last
            // packet's length there is nothing left to confirm it.
            p = i + 1;
            // With n = 400, a sync byte at 5 counts only if byte 193 is one too, while one at 212
            // or later is accepted as it stands.
            while (p < n && !(bytes[p] == syncByte && (p + packetSize >= n || bytes[p + packetSize] == syncByte)))
                ++p;
        }
        if (p + packetSize <= n) {
            i = p;
            continue;
        }
        if (p < n)
            m_pending = QByteArray(bytes + p, n - p);
        return;
    }
}

void TransportStreamDemuxer::packet(const char *bytes, qsizetype s, Output &out)
{
    const quint8 flags = at(bytes, s + 3);
    if (!(flags & 0x10))
        return; // no payload
    qsizetype start = s + 4;
    // The adaptation field's length byte does not count itself, hence the 5. A field that fills
    // the packet puts start at or past end, which is dropped below.
    if (flags & 0x20)
        start = s + 5 + at(bytes, s + 4);
    const qsizetype end = s + packetSize;
    if (start >= end)
        return;
    const int pid = pid13(bytes, s + 1);
    const bool unitStart = at(bytes, s + 1) & 0x40;

    if (pid == 0) {
        if (unitStart)
            parseAssociationTable(bytes, start, end);
        return;
    }
    if (m_pmtPID && pid == *m_pmtPID) {
        if (unitStart)
            parseProgramMap(bytes, start, end);
        return;
    }
    // Until an audio PID is known, a PES header with an MPEG audio stream id (0xC0 to 0xDF) picks
    // it, so sound can start without the tables. This packet's payload is passed on at once.
    if (!m_audioPID) {
        if (unitStart) {
            const auto id = pesStreamID(bytes, start, end);
            if (id && *id >= 0xC0 && *id <= 0xDF) {
                m_audioPID = pid;
                audioPath(bytes, start, end, unitStart, out);
                return;
            }
        }
        if (m_id3PID && pid == *m_id3PID)
            metadataPath(bytes, start, end, unitStart, out);
        return;
    }
    if (pid == *m_audioPID)
        audioPath(bytes, start, end, unitStart, out);
    else if (m_id3PID && pid == *m_id3PID)
        metadataPath(bytes, start, end, unitStart, out);
}

void TransportStreamDemuxer::parseAssociationTable(const char *bytes, qsizetype from, qsizetype to)
{
    // The first payload byte says how many bytes to skip before the section begins.
    const qsizetype t = from + 1 + at(bytes, from);
    if (t + 8 > to || at(bytes, t) != 0)
        return;
    // The section length counts from after its own field and includes the four CRC bytes. A length
    // of 13 ends the entries at t + 12, leaving one four-byte entry at t + 8. The minimum cuts a
    // longer section at this packet's end.
    const qsizetype sectionEnd = std::min<qsizetype>(to, t + 3 + length12(bytes, t + 1) - 4);
    for (qsizetype k = t + 8; k + 4 <= sectionEnd; k += 4) {
        const int program = at(bytes, k) << 8 | at(bytes, k + 1);
        // Program 0 points to the network table, not to a program map, so the first other entry is
        // taken.
        if (program != 0) {
            m_pmtPID = pid13(bytes, k + 2);
            return;
        }
    }
}

void TransportStreamDemuxer::parseProgramMap(const char *bytes, qsizetype from, qsizetype to)
{
    const qsizetype t = from + 1 + at(bytes, from);
    if (t + 12 > to || at(bytes, t) != 2)
        return;
    const qsizetype sectionEnd = std::min<qsizetype>(to, t + 3 + length12(bytes, t + 1) - 4);
    // The entries follow the program's descriptors, whose length stands at t + 10.
    qsizetype k = t + 12 + length12(bytes, t + 10);
    while (k + 5 <= sectionEnd) {
        const quint8 type = at(bytes, k);
        const int pid = pid13(bytes, k + 1);
        switch (type) {
        case 0x03:
        case 0x04:
        case 0x0F:
            // The first audio PID stays chosen until a reset. A later map can still correct the
            // codec for that PID, replacing a guess made from the bytes.
            if (!m_audioPID || *m_audioPID == pid) {
                m_audioPID = pid;
                m_codec = type == 0x0F ? StreamCodec::aac : StreamCodec::mp3;
            }
            break;
        case 0x15:
            m_id3PID = pid;
            break;
        default:
            break;
        }
        k += 5 + length12(bytes, k + 3);
    }
}

void TransportStreamDemuxer::audioPath(const char *bytes, qsizetype start, qsizetype end, bool unitStart, Output &out)
{
    if (unitStart) {
        const auto payload = pesPayload(bytes, start, end);
        if (!payload)
            return;
        m_audioPESStarted = true;
        start = *payload;
    } else if (!m_audioPESStarted) {
        return; // the tail of a PES whose start was not seen
    }
    if (start >= end)
        return;
    // Tried again with each payload until a frame sync turns up or the map names the type.
    if (m_codec == StreamCodec::unknown)
        m_codec = guess(bytes, start, end);
    out.audio.append(bytes + start, end - start);
}

void TransportStreamDemuxer::metadataPath(const char *bytes, qsizetype start, qsizetype end, bool unitStart, Output &out)
{
    if (unitStart) {
        // A unit start is what shows that the previous payload is complete.
        if (!m_id3Buffer.isEmpty())
            out.id3.append(m_id3Buffer);
        m_id3Buffer.clear();
        const auto payload = pesPayload(bytes, start, end);
        if (!payload)
            return;
        start = *payload;
    }
    if (start < end)
        m_id3Buffer.append(bytes + start, end - start);
}

QList<QByteArray> TransportStreamDemuxer::flush()
{
    if (m_id3Buffer.isEmpty())
        return {};
    QList<QByteArray> tags{m_id3Buffer};
    // Emptied so that the next unit start does not deliver the same payload again.
    m_id3Buffer.clear();
    return tags;
}

// Afterwards audio is dropped until its PID is found again and a PES start is seen. The kept codec
// stops guessing by bytes, but a map can still replace it.
void TransportStreamDemuxer::reset()
{
    m_pending.clear();
    m_id3Buffer.clear();
    m_pmtPID.reset();
    m_audioPID.reset();
    m_id3PID.reset();
    m_audioPESStarted = false;
}
