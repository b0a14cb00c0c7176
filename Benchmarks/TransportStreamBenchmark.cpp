// Throughput of transport-stream demuxing over 64 MiB of HLS segments: AAC audio in PES packets
// of a few frames each, with the tables and a timed-metadata tag at the start of every segment,
// fed one whole segment at a time as the HLS client does (and, for comparison, in 64 KiB reads).
#include "VelumoraCore/Stream/TransportStreamDemuxer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

namespace {

constexpr qsizetype totalSize = 64 * 1024 * 1024;
constexpr qsizetype segmentSize = 2 * 1024 * 1024; // about ten seconds of 1.5 Mbit/s
// tables() spells these three ids out as literal bytes, so a change here needs the same change
// there.
constexpr int pmtPID = 0x1000;
constexpr int audioPID = 0x101;
constexpr int id3PID = 0x102;

// Cuts payloads into packets of 188 bytes, a 4-byte header and 184 bytes of stuffing and payload.
// One counter serves the whole object; segment() writes no other packets between the audio ones,
// so their counter values follow one another.
class Packetizer {
public:
    // The size must be at most 184, which pes() ensures by slicing; a shorter payload is filled up
    // from the front, so the payload always ends the packet.
    void packet(QByteArray &out, int pid, bool start, const char *payload, qsizetype size)
    {
        const int stuffing = int(184 - size);
        out += char(0x47);
        out += char((start ? 0x40 : 0) | (pid >> 8));
        out += char(pid & 0xFF);
        // 0x30 announces a stuffing field before the payload, 0x10 a payload alone. The counter
        // wraps after 15, as it has four bits.
        out += char((stuffing > 0 ? 0x30 : 0x10) | (m_counter++ & 0x0F));
        if (stuffing > 0) {
            // The field's length byte does not count itself. The 17 bytes of pat leave 167 to
            // fill: this byte holds 166, then come one flags byte and 165 of 0xFF. With a single
            // byte to fill, the length is 0 and nothing follows.
            out += char(stuffing - 1);
            if (stuffing > 1) {
                out += char(0);
                out.append(stuffing - 2, char(0xFF));
            }
        }
        out.append(payload, size);
    }

    void pes(QByteArray &out, int pid, quint8 streamID, const QByteArray &payload)
    {
        QByteArray bytes("\x00\x00\x01", 3);
        bytes += char(streamID);
        bytes += char(0);
        bytes += char(0);
        bytes += "\x84\x80\x05\x21\x00\x07\xD8\x61";
        bytes += payload;
        // Only the first slice carries the start flag, which tells a demuxer that a new PES
        // begins; the last slice is the one that may need stuffing.
        for (qsizetype at = 0; at < bytes.size(); at += 184)
            packet(out, pid, at == 0, bytes.constData() + at, std::min<qsizetype>(184, bytes.size() - at));
    }

    void tables(QByteArray &out)
    {
        // The length is given explicitly because the bytes contain zeros. The closing 0xAA bytes
        // fill the checksum's place and are not computed.
        const QByteArray pat("\x00\x00\xB0\x0D\x00\x01\xC1\x00\x00\x00\x01\xF0\x00\xAA\xAA\xAA\xAA", 17);
        packet(out, 0, true, pat.constData(), pat.size());
        // The length byte 0x17 (23) counts what follows it: 9 more bytes here, two stream entries
        // of 5 and 4 of checksum. Adding an entry means raising it by 5.
        QByteArray pmt("\x00\x02\xB0\x17\x00\x01\xC1\x00\x00\xFF\xFF\xF0\x00", 13);
        pmt += QByteArray("\x0F\xE1\x01\xF0\x00", 5);
        pmt += QByteArray("\x15\xE1\x02\xF0\x00", 5);
        pmt += QByteArray(4, char(0xAA));
        packet(out, pmtPID, true, pmt.constData(), pmt.size());
    }

private:
    int m_counter = 0;
};

QByteArray segment(quint32 seed)
{
    Packetizer packetizer;
    QByteArray out;
    out.reserve(segmentSize + 4096);
    packetizer.tables(out);
    QByteArray tag("ID3\x04\x00\x00\x00\x00\x00\x1B", 10);
    tag += QByteArray("TIT2\x00\x00\x00\x11\x00\x00\x03Some Title here", 31);
    packetizer.pes(out, id3PID, 0xBD, tag);
    quint32 x = seed;
    // A PES of 1,200 audio bytes takes seven packets, or 1,316 bytes, so the overshoot past
    // segmentSize stays within the 4,096 bytes reserved above.
    while (out.size() < segmentSize) {
        // Three ADTS frames of 400 bytes per PES.
        QByteArray frames;
        for (int f = 0; f < 3; ++f) {
            // The header's length field says 400, its own 7 bytes included, hence the 393 bytes
            // below; the two must change together.
            frames += QByteArray("\xFF\xF1\x50\x80\x32\x1F\xFC", 7);
            for (int i = 0; i < 393; ++i) {
                x = x * 1664525u + 1013904223u;
                frames += char(x >> 24);
            }
        }
        packetizer.pes(out, audioPID, 0xC0, frames);
    }
    return out;
}

const QList<QByteArray> &segments()
{
    static const QList<QByteArray> list = [] {
        QList<QByteArray> result;
        // 64 MiB in steps of 2 MiB gives 32 segments, seeded 1 to 32 so that their audio differs.
        for (qsizetype total = 0; total < totalSize; total += segmentSize)
            result.append(segment(quint32(result.size() + 1)));
        return result;
    }();
    return list;
}

void demuxSegments(benchmark::State &state)
{
    const auto &list = segments();
    qint64 bytes = 0;
    for (const QByteArray &s : list)
        bytes += s.size();
    for (auto _ : state) {
        TransportStreamDemuxer demuxer;
        qsizetype audio = 0;
        for (const QByteArray &s : list) {
            const auto out = demuxer.feed(s);
            // The flush must follow the feed: it collects audio still held back at the segment's
            // end.
            audio += out.audio.size() + demuxer.flush().size();
        }
        benchmark::DoNotOptimize(audio);
        // A demuxer that lost the stream would look fast: most of the bytes must come out as audio.
        if (audio < bytes * 8 / 10) {
            state.SkipWithError("the audio was not found");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(demuxSegments)->Unit(benchmark::kMillisecond);

void demuxReads(benchmark::State &state)
{
    const auto &list = segments();
    qint64 bytes = 0;
    for (const QByteArray &s : list)
        bytes += s.size();
    constexpr qsizetype readSize = 65536;
    for (auto _ : state) {
        TransportStreamDemuxer demuxer;
        qsizetype audio = 0;
        for (const QByteArray &s : list)
            for (qsizetype at = 0; at < s.size(); at += readSize)
                audio += demuxer.feed(s.mid(at, readSize)).audio.size();
        benchmark::DoNotOptimize(audio);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(demuxReads)->Unit(benchmark::kMillisecond);

} // namespace
