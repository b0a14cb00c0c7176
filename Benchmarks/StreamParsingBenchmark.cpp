// Throughput of the stream's byte parsers over a 64 MiB stream, read in the 64 KiB pieces a
// connection receives.
#include "VelumoraCore/Stream/ChunkedDecoder.h"
#include "VelumoraCore/Stream/ICYDemuxer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

constexpr qsizetype streamSize = 64 * 1024 * 1024;
constexpr qsizetype readSize = 65536;
constexpr qint64 metaInterval = 16000;

// A linear congruential generator with a fixed seed, so each run parses the same bytes. The top
// byte of x is taken because the low bits of such a generator repeat after short periods.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed;
    for (char &b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    return bytes;
}

// Audio with a title block after every interval (a block of 2 × 16 bytes, or an empty one).
const QByteArray &icyStream()
{
    // Built once, on first use, and shared by icyPieces and icyFeed; both fetch it before their
    // timed loop.
    static const QByteArray stream = [] {
        const QByteArray audio = noise(metaInterval, 1);
        QByteArray title("StreamTitle='Some Artist - Some Title';");
        // The text is 39 bytes, so 9 zeros pad it to 48 = 3 × 16. The length byte 3 written below
        // counts in units of 16 and must change with this size.
        title.append(QByteArray(48 - title.size(), '\0'));
        QByteArray bytes;
        bytes.reserve(streamSize + 4096);
        for (int n = 0; bytes.size() < streamSize; ++n) {
            bytes += audio;
            if (n % 4 == 0) {
                bytes += char(3);
                bytes += title;
            } else {
                // A zero length byte is the whole block: audio resumes right after it.
                bytes += char(0);
            }
        }
        return bytes;
    }();
    return stream;
}

QByteArray chunked(qsizetype chunkSize)
{
    const QByteArray data = noise(chunkSize, 2);
    // The size line is hexadecimal: 4096 gives "1000", 16000 gives "3e80".
    const QByteArray sizeLine = QByteArray::number(chunkSize, 16) + "\r\n";
    QByteArray bytes;
    bytes.reserve(streamSize + streamSize / chunkSize * 16 + 16);
    while (bytes.size() < streamSize) {
        bytes += sizeLine;
        bytes += data;
        bytes += "\r\n";
    }
    // The zero-sized chunk and the blank line end the body.
    bytes += "0\r\n\r\n";
    return bytes;
}

// Hands out views into the stream without copying, so the parser's work is what gets timed; the
// last view may be shorter than readSize.
template <typename Step>
void overReads(const QByteArray &stream, Step &&step)
{
    const QByteArrayView all(stream);
    for (qsizetype p = 0; p < all.size(); p += readSize)
        step(all.sliced(p, std::min(readSize, all.size() - p)));
}

void icyPieces(benchmark::State &state)
{
    const QByteArray &stream = icyStream();
    for (auto _ : state) {
        // A new demuxer for each pass, since it keeps its place between reads: intervals of 16,000
        // bytes do not line up with reads of 65,536, so blocks and audio runs get cut across
        // reads.
        ICYDemuxer demuxer(metaInterval);
        qsizetype audio = 0;
        overReads(stream, [&](QByteArrayView read) {
            for (const ICYDemuxer::Piece &piece : demuxer.pieces(read))
                if (piece.kind == ICYDemuxer::Piece::Kind::audio)
                    audio += piece.bytes.size();
        });
        benchmark::DoNotOptimize(audio);
    }
    // The rate counts the whole stream, title blocks included, not just the audio found.
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(icyPieces)->Unit(benchmark::kMillisecond);

void icyFeed(benchmark::State &state)
{
    const QByteArray &stream = icyStream();
    for (auto _ : state) {
        ICYDemuxer demuxer(metaInterval);
        qsizetype audio = 0;
        overReads(stream, [&](QByteArrayView read) { audio += demuxer.feed(read).audio.size(); });
        benchmark::DoNotOptimize(audio);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(icyFeed)->Unit(benchmark::kMillisecond);

void chunkedDecoding(benchmark::State &state)
{
    // The argument is the chunk size: at 4096 a read covers nearly 16 chunks, at 1 << 20 one chunk
    // spans 16 reads.
    const QByteArray stream = chunked(state.range(0));
    for (auto _ : state) {
        ChunkedDecoder decoder;
        qsizetype body = 0;
        overReads(stream, [&](QByteArrayView read) { body += decoder.feed(read).size(); });
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(chunkedDecoding)->Arg(4096)->Arg(16000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
