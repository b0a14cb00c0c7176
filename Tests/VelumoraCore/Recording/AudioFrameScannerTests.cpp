#include "Support/FFmpeg.h"
#include "Support/PeerTools.h"
#include "VelumoraCore/Recording/AudioFrameScanner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <string>
#include <vector>

void PrintTo(const AudioFrameScanner::Frame &frame, std::ostream *out)
{
    *out << "{offset " << frame.offset << ", " << frame.samples << " samples}";
}

namespace {

using Frame = AudioFrameScanner::Frame;
using Format = AudioFrameScanner::Format;

// Body bytes that never hold a sync pattern.
constexpr char filler = 0x55;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// An MPEG audio frame: the header's four bytes and a body up to the given length.
QByteArray mpegFrame(const QByteArray &header, qsizetype length)
{
    return header + QByteArray(length - header.size(), filler);
}

// The seven bytes of an ADTS header (AAC LC, stereo).
QByteArray adtsHeader(bool protectionAbsent, int rateIndex, int length, int blocks = 0, bool mpeg2 = false)
{
    return bytes({0xFF, 0xF0 | (mpeg2 ? 0x08 : 0) | (protectionAbsent ? 1 : 0), (1 << 6) | (rateIndex << 2), (2 << 6) | ((length >> 11) & 3),
                  (length >> 3) & 0xFF, ((length & 7) << 5) | 0x1F, 0xFC | blocks});
}

QByteArray adtsFrame(bool protectionAbsent, int rateIndex, int length, int blocks = 0)
{
    return mpegFrame(adtsHeader(protectionAbsent, rateIndex, length, blocks), length);
}

// Absolute positions of the frames found when the stream comes in the given chunks.
QList<Frame> scanInChunks(AudioFrameScanner &scanner, const QByteArray &stream, const std::function<qsizetype()> &nextSize)
{
    QList<Frame> found;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype size = std::min(nextSize(), stream.size() - at);
        for (const Frame &frame : scanner.scan(stream.mid(at, size)))
            found.append(Frame{at + frame.offset, frame.samples});
        at += size;
        EXPECT_LE(scanner.pendingSize(), AudioFrameScanner::confirmationWindow);
    }
    return found;
}

QList<Frame> scanWhole(Format format, const QByteArray &stream)
{
    AudioFrameScanner scanner(format);
    return scanner.scan(stream);
}

// ---- One header, repeated: its frame length, samples and rate, or its rejection

struct HeaderCase {
    const char *name;
    Format format;
    QByteArray header;
    qint64 length;     // 0: rejected
    qint64 samples;
    qint64 sampleRate;
    qsizetype spacing = 0; // for rejected headers: how far apart they stand
};

std::ostream &operator<<(std::ostream &out, const HeaderCase &c)
{
    return out << c.name;
}

class Headers : public testing::TestWithParam<HeaderCase> {};

TEST_P(Headers, GiveTheirFramesOrNone)
{
    const HeaderCase &c = GetParam();
    const qsizetype length = c.length ? qsizetype(c.length) : c.spacing;
    const QByteArray frame = mpegFrame(c.header, length);
    AudioFrameScanner scanner(c.format);
    const QList<Frame> frames = scanner.scan(frame + frame + frame);
    if (c.length == 0) {
        EXPECT_TRUE(frames.isEmpty()) << c.name;
        EXPECT_EQ(scanner.sampleRate(), 0);
        return;
    }
    // The third frame has no successor, but it follows an accepted one.
    EXPECT_EQ(frames, (QList<Frame>{{0, c.samples}, {length, c.samples}, {2 * length, c.samples}}));
    EXPECT_EQ(scanner.sampleRate(), c.sampleRate);
    EXPECT_EQ(scanner.pendingSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(MPEG, Headers, testing::Values(
    // MPEG-1 layer III
    HeaderCase{"Mpeg1Layer3At128k44100", Format::mp3, bytes({0xFF, 0xFB, 0x90, 0x44}), 417, 1152, 44100},
    HeaderCase{"Mpeg1Layer3Padded", Format::mp3, bytes({0xFF, 0xFB, 0x92, 0x44}), 418, 1152, 44100},
    HeaderCase{"Mpeg1Layer3WithCRC", Format::mp3, bytes({0xFF, 0xFA, 0x90, 0x44}), 417, 1152, 44100},
    HeaderCase{"Mpeg1Layer3At320k32000Padded", Format::mp3, bytes({0xFF, 0xFB, 0xEA, 0x00}), 1441, 1152, 32000},
    HeaderCase{"Mpeg1Layer3At32k48000", Format::mp3, bytes({0xFF, 0xFB, 0x14, 0xC0}), 96, 1152, 48000},
    // The private bit, channel mode, copyright and original flags, and emphasis 3, are all allowed.
    HeaderCase{"Mpeg1Layer3AllOtherBitsSet", Format::mp3, bytes({0xFF, 0xFB, 0x91, 0xFF}), 417, 1152, 44100},
    // MPEG-2 and MPEG-2.5 layer III: half the samples, 72 slots per bit of rate
    HeaderCase{"Mpeg2Layer3At64k22050", Format::mp3, bytes({0xFF, 0xF3, 0x80, 0xC4}), 208, 576, 22050},
    HeaderCase{"Mpeg2Layer3WithCRC", Format::mp3, bytes({0xFF, 0xF2, 0x80, 0xC4}), 208, 576, 22050},
    HeaderCase{"Mpeg2Layer3At8k16000Padded", Format::mp3, bytes({0xFF, 0xF3, 0x1A, 0xC4}), 37, 576, 16000},
    HeaderCase{"Mpeg25Layer3At32k8000", Format::mp3, bytes({0xFF, 0xE3, 0x48, 0xC4}), 288, 576, 8000},
    HeaderCase{"Mpeg25Layer3At64k11025", Format::mp3, bytes({0xFF, 0xE3, 0x80, 0xC4}), 417, 576, 11025},
    HeaderCase{"Mpeg25Layer3At160k12000WithCRC", Format::mp3, bytes({0xFF, 0xE2, 0xE4, 0xC4}), 960, 576, 12000},
    // Layers I and II
    HeaderCase{"Mpeg1Layer1At32k48000", Format::mp3, bytes({0xFF, 0xFF, 0x14, 0xC0}), 32, 384, 48000},
    HeaderCase{"Mpeg1Layer1At448k44100Padded", Format::mp3, bytes({0xFF, 0xFF, 0xE2, 0xC0}), 488, 384, 44100},
    HeaderCase{"Mpeg1Layer2At192k48000", Format::mp3, bytes({0xFF, 0xFD, 0xA4, 0xC0}), 576, 1152, 48000},
    HeaderCase{"Mpeg2Layer2At160k16000", Format::mp3, bytes({0xFF, 0xF5, 0xE8, 0xC0}), 1440, 1152, 16000},
    HeaderCase{"Mpeg2Layer1At256k24000", Format::mp3, bytes({0xFF, 0xF7, 0xE4, 0xC0}), 512, 384, 24000},
    // Rejected: reserved values, free format, a short sync
    HeaderCase{"ReservedVersion", Format::mp3, bytes({0xFF, 0xEB, 0x90, 0x44}), 0, 0, 0, 417},
    HeaderCase{"ReservedLayer", Format::mp3, bytes({0xFF, 0xF9, 0x90, 0x44}), 0, 0, 0, 417},
    HeaderCase{"FreeFormat", Format::mp3, bytes({0xFF, 0xFB, 0x00, 0x44}), 0, 0, 0, 417},
    HeaderCase{"BitrateIndex15", Format::mp3, bytes({0xFF, 0xFB, 0xF0, 0x44}), 0, 0, 0, 417},
    HeaderCase{"ReservedSampleRate", Format::mp3, bytes({0xFF, 0xFB, 0x9C, 0x44}), 0, 0, 0, 417},
    HeaderCase{"ReservedEmphasis", Format::mp3, bytes({0xFF, 0xFB, 0x90, 0x46}), 0, 0, 0, 417},
    HeaderCase{"TenSyncBitsOnly", Format::mp3, bytes({0xFF, 0xDB, 0x90, 0x44}), 0, 0, 0, 417},
    HeaderCase{"NoSyncByte", Format::mp3, bytes({0xFE, 0xFB, 0x90, 0x44}), 0, 0, 0, 417},
    // An ADTS header is no MPEG audio header (layer 0 is reserved there).
    HeaderCase{"AdtsHeaderInAnMpegStream", Format::mp3, adtsHeader(true, 4, 371), 0, 0, 0, 371}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(ADTS, Headers, testing::Values(
    HeaderCase{"NoCRC44100", Format::adts, adtsHeader(true, 4, 371), 371, 1024, 44100},
    HeaderCase{"WithCRC48000", Format::adts, adtsHeader(false, 3, 400), 400, 1024, 48000},
    HeaderCase{"Mpeg2Identifier", Format::adts, adtsHeader(true, 4, 371, 0, true), 371, 1024, 44100},
    HeaderCase{"TwoBlocks", Format::adts, adtsHeader(true, 4, 700, 1), 700, 2048, 44100},
    HeaderCase{"FourBlocks", Format::adts, adtsHeader(true, 4, 1400, 3), 1400, 4096, 44100},
    HeaderCase{"Rate96000", Format::adts, adtsHeader(true, 0, 900), 900, 1024, 96000},
    HeaderCase{"Rate7350", Format::adts, adtsHeader(true, 12, 100), 100, 1024, 7350},
    HeaderCase{"LongestFrame", Format::adts, adtsHeader(true, 4, 8191), 8191, 1024, 44100},
    HeaderCase{"NoCRCLength8", Format::adts, adtsHeader(true, 4, 8), 8, 1024, 44100},
    HeaderCase{"WithCRCLength10", Format::adts, adtsHeader(false, 4, 10), 10, 1024, 44100},
    HeaderCase{"NoCRCLength7", Format::adts, adtsHeader(true, 4, 7), 0, 0, 0, 7},
    HeaderCase{"WithCRCLength9", Format::adts, adtsHeader(false, 4, 9), 0, 0, 0, 9},
    HeaderCase{"RateIndex13", Format::adts, adtsHeader(true, 13, 371), 0, 0, 0, 371},
    HeaderCase{"RateIndex14", Format::adts, adtsHeader(true, 14, 371), 0, 0, 0, 371},
    HeaderCase{"RateIndex15", Format::adts, adtsHeader(true, 15, 371), 0, 0, 0, 371},
    HeaderCase{"LayerNotZero", Format::adts, bytes({0xFF, 0xF3, 0x50, 0x80, 0x2E, 0x7F, 0xFC}), 0, 0, 0, 371},
    // An MPEG audio header is no ADTS header.
    HeaderCase{"MpegHeaderInAnAdtsStream", Format::adts, mpegFrame(bytes({0xFF, 0xFB, 0x90, 0x44}), 7), 0, 0, 0, 417}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

// ---- Streams: where syncing starts, what is skipped, what waits for the next chunk

const QByteArray mp3Header = bytes({0xFF, 0xFB, 0x90, 0x44}); // 417 bytes, 1152 samples, 44100 Hz
const QByteArray mp3Frame = mpegFrame(mp3Header, 417);

TEST(Streams, GarbageBeforeTheFirstFrameIsSkipped)
{
    QByteArray garbage(100, 0x33);
    garbage[40] = char(0xFF); // a lone sync byte
    garbage[70] = char(0xFF);
    garbage[71] = char(0xFB);
    EXPECT_EQ(scanWhole(Format::mp3, garbage + mp3Frame + mp3Frame), (QList<Frame>{{100, 1152}, {517, 1152}}));
}

TEST(Streams, AFalseSyncWithoutASuccessorIsRejected)
{
    // A whole header in the noise whose frame would end inside the real frames' bodies.
    QByteArray noise(200, 0x11);
    noise.replace(10, 4, mp3Header);
    EXPECT_EQ(scanWhole(Format::mp3, noise + mp3Frame + mp3Frame), (QList<Frame>{{200, 1152}, {617, 1152}}));
}

TEST(Streams, ASyncInsideAFrameBodyIsNeverLookedAt)
{
    QByteArray frame = mp3Frame;
    frame.replace(100, 4, mp3Header); // a header-shaped pattern in the audio data
    frame.replace(300, 4, mp3Header);
    EXPECT_EQ(scanWhole(Format::mp3, mp3Frame + frame + mp3Frame), (QList<Frame>{{0, 1152}, {417, 1152}, {834, 1152}}));
}

TEST(Streams, AFalseSyncConfirmedByChanceStartsARunThatBreaksAndResyncs)
{
    // A pattern in the noise confirmed by a second one a frame further: both are taken, and the run
    // breaks where no header follows; the real frames are found again after that.
    QByteArray noise(900, 0x11);
    noise.replace(5, 4, mp3Header);
    noise.replace(5 + 417, 4, mp3Header);
    const QList<Frame> frames = scanWhole(Format::mp3, noise + mp3Frame + mp3Frame + mp3Frame);
    EXPECT_EQ(frames, (QList<Frame>{{5, 1152}, {422, 1152}, {900, 1152}, {1317, 1152}, {1734, 1152}}));
}

TEST(Streams, AFrameCutShortLosesTheNextFrameAndResyncs)
{
    // The second frame lost its tail (bytes dropped on the way): its header is still taken, as it
    // follows an accepted frame, and skipping its full length runs into the third frame, which is
    // lost; the fourth is found once the fifth confirms it.
    const QByteArray cut = mp3Frame.left(100);
    const QByteArray stream = mp3Frame + cut + mp3Frame + mp3Frame + mp3Frame;
    EXPECT_EQ(scanWhole(Format::mp3, stream), (QList<Frame>{{0, 1152}, {417, 1152}, {517 + 417, 1152}, {517 + 834, 1152}}));
}

TEST(Streams, AFrameCutAtTheEndIsReportedAndItsRestSkippedInTheNextChunk)
{
    AudioFrameScanner scanner(Format::mp3);
    // The run is confirmed, so the last header is taken although its frame is not complete.
    EXPECT_EQ(scanner.scan(mp3Frame + mp3Frame + mp3Frame.left(200)), (QList<Frame>{{0, 1152}, {417, 1152}, {834, 1152}}));
    EXPECT_EQ(scanner.pendingSize(), 0);
    // Its remaining 217 bytes are passed over, header patterns included, then the run goes on.
    QByteArray rest = mp3Frame.mid(200);
    rest.replace(50, 4, mp3Header);
    EXPECT_EQ(scanner.scan(rest + mp3Frame), (QList<Frame>{{217, 1152}}));
}

TEST(Streams, AChunkEndingInsideAHeaderKeepsItsBytesBack)
{
    AudioFrameScanner scanner(Format::mp3);
    EXPECT_EQ(scanner.scan(mp3Frame + mp3Frame + mp3Header.left(2)), (QList<Frame>{{0, 1152}, {417, 1152}}));
    EXPECT_EQ(scanner.pendingSize(), 2);
    EXPECT_EQ(scanner.scan(mp3Frame.mid(2)), (QList<Frame>{{-2, 1152}}));
    EXPECT_EQ(scanner.pendingSize(), 0);
}

TEST(Streams, AFirstHeaderWaitsForItsSuccessor)
{
    AudioFrameScanner scanner(Format::mp3);
    QByteArray first = QByteArray(30, 0x22) + mp3Frame;
    EXPECT_TRUE(scanner.scan(first).isEmpty());
    EXPECT_EQ(scanner.pendingSize(), 417); // from the header on
    EXPECT_EQ(scanner.sampleRate(), 0);
    // Three bytes of the next header are not enough to confirm it.
    EXPECT_TRUE(scanner.scan(mp3Header.left(3)).isEmpty());
    EXPECT_EQ(scanner.pendingSize(), 420);
    EXPECT_EQ(scanner.scan(mp3Frame.mid(3)), (QList<Frame>{{-420, 1152}, {-3, 1152}}));
    EXPECT_EQ(scanner.sampleRate(), 44100);
}

TEST(Streams, AWaitingHeaderWhoseSuccessorIsNotAHeaderIsDropped)
{
    AudioFrameScanner scanner(Format::mp3);
    EXPECT_TRUE(scanner.scan(mp3Frame).isEmpty());
    EXPECT_TRUE(scanner.scan(QByteArray(100, 0x22)).isEmpty());
    // Nothing of the first frame is kept once it is known to be no frame.
    EXPECT_LT(scanner.pendingSize(), 4);
    EXPECT_EQ(scanner.scan(mp3Frame + mp3Frame), (QList<Frame>{{0, 1152}, {417, 1152}}));
}

TEST(Streams, TheSampleRateIsTheLastFramesAndSamplesFollowEachFrame)
{
    const QByteArray frame48k = mpegFrame(bytes({0xFF, 0xFB, 0x94, 0x44}), 384); // 128 kbit/s, 48000 Hz
    const QByteArray adts2 = adtsFrame(true, 3, 500, 1);
    AudioFrameScanner mp3(Format::mp3);
    EXPECT_EQ(mp3.scan(mp3Frame + mp3Frame + frame48k + frame48k).size(), 4);
    EXPECT_EQ(mp3.sampleRate(), 48000);
    AudioFrameScanner adts(Format::adts);
    EXPECT_EQ(adts.scan(adtsFrame(true, 4, 371) + adts2 + adts2),
              (QList<Frame>{{0, 1024}, {371, 2048}, {871, 2048}}));
    EXPECT_EQ(adts.sampleRate(), 48000);
}

TEST(Streams, OnlyMp3AndAacStreamsHaveAScanner)
{
    for (StreamCodec::Case codec : {StreamCodec::ogg, StreamCodec::opus, StreamCodec::flac, StreamCodec::unknown})
        EXPECT_FALSE(AudioFrameScanner::fromCodec(codec)) << StreamCodec(codec).rawValue().toStdString();
    ASSERT_TRUE(AudioFrameScanner::fromCodec(StreamCodec::mp3));
    EXPECT_EQ(AudioFrameScanner::fromCodec(StreamCodec::mp3)->format(), Format::mp3);
    ASSERT_TRUE(AudioFrameScanner::fromCodec(StreamCodec::aac));
    EXPECT_EQ(AudioFrameScanner::fromCodec(StreamCodec::aac)->format(), Format::adts);
}

// ---- Chunk sizes never change what is found

QByteArray mixedMp3Stream()
{
    QByteArray stream = QByteArray(77, 0x10);
    const QList<QByteArray> frames{mp3Frame, mpegFrame(bytes({0xFF, 0xFB, 0x92, 0x44}), 418), mpegFrame(bytes({0xFF, 0xFA, 0xB0, 0x44}), 626)};
    for (int i = 0; i < 60; ++i) {
        stream += frames[i % 3];
        if (i == 30)
            stream += QByteArray(500, char(0xFF)); // a run of sync bytes between frames
    }
    return stream;
}

struct ChunkCase {
    const char *name;
    std::function<qsizetype()> nextSize;
};

std::ostream &operator<<(std::ostream &out, const ChunkCase &c)
{
    return out << c.name;
}

class Chunkings : public testing::TestWithParam<ChunkCase> {};

TEST_P(Chunkings, FindTheSameFramesAsOneChunk)
{
    const QByteArray stream = mixedMp3Stream();
    const QList<Frame> whole = scanWhole(Format::mp3, stream);
    ASSERT_EQ(whole.size(), 60);
    AudioFrameScanner scanner(Format::mp3);
    EXPECT_EQ(scanInChunks(scanner, stream, GetParam().nextSize), whole);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Chunkings, testing::Values(
    ChunkCase{"OneByte", [] { return qsizetype(1); }},
    ChunkCase{"SevenBytes", [] { return qsizetype(7); }},
    ChunkCase{"OneFrame", [] { return qsizetype(417); }},
    ChunkCase{"FourKilobytes", [] { return qsizetype(4096); }},
    ChunkCase{"Random", [] { return qsizetype(QRandomGenerator::global()->bounded(1, 2000)); }}),
    [](const testing::TestParamInfo<ChunkCase> &info) { return std::string(info.param.name); });

TEST(Noise, KeepsNoMoreThanTheConfirmationWindowBack)
{
    for (Format format : {Format::mp3, Format::adts}) {
        QByteArray noise(200000, 0);
        auto *random = QRandomGenerator::global();
        for (char &byte : noise)
            byte = char(random->bounded(256));
        // Dense sync bytes make many headers worth checking.
        for (qsizetype at = 0; at + 1 < noise.size(); at += 97)
            noise[at] = char(0xFF);
        AudioFrameScanner scanner(format);
        scanInChunks(scanner, noise, [] { return qsizetype(QRandomGenerator::global()->bounded(1, 5000)); });
        EXPECT_LE(scanner.pendingSize(), AudioFrameScanner::confirmationWindow);
    }
}

// ---- Real files made by ffmpeg, checked against ffprobe's own frame positions

struct ProbedFrame {
    qint64 position = 0;
    qint64 samples = 0;
};

// ffprobe's decoded frames: the byte position of each one's packet and its samples.
QList<ProbedFrame> probeFrames(const QString &path, QString *error)
{
    QProcess process;
    process.start(PeerTools::findProgram(QStringLiteral("ffprobe")),
                  {"-v", "error", "-select_streams", "a:0", "-show_frames", "-show_entries", "frame=pkt_pos,nb_samples", "-of", "csv=p=0", path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QList<ProbedFrame> frames;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 2)
            continue;
        // The order of the fields follows ffprobe's own, not the request's.
        frames.append(ProbedFrame{fields[0].toLongLong(), fields[1].toLongLong()});
    }
    return frames;
}

struct RealCase {
    const char *name;
    QStringList encode; // ffmpeg output options
    Format format;
    qint64 sampleRate;
};

std::ostream &operator<<(std::ostream &out, const RealCase &c)
{
    return out << c.name;
}

class RealFiles : public testing::TestWithParam<RealCase> {};

TEST_P(RealFiles, HaveTheirFramesFoundWhereFFprobeFindsThem)
{
    VELUMORA_SKIP_WITHOUT(QStringList({"ffmpeg", "ffprobe"}));
    const RealCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audio"));
    ASSERT_EQ(FFmpeg::run(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=5", "-f", "lavfi", "-i",
                                      "anoisesrc=duration=5:amplitude=0.3", "-filter_complex", "amix=inputs=2", "-ac", "2"}
                          + c.encode + QStringList{path}),
              QString());
    QString error;
    const QList<ProbedFrame> probed = probeFrames(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_GT(probed.size(), 20);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();

    AudioFrameScanner scanner(c.format);
    const QList<Frame> frames = scanInChunks(scanner, stream, [] { return qsizetype(QRandomGenerator::global()->bounded(1, 3000)); });
    ASSERT_EQ(frames.size(), probed.size()) << c.name;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].offset, probed[i].position) << c.name << " frame " << i;
        EXPECT_EQ(frames[i].samples, probed[i].samples) << c.name << " frame " << i;
    }
    EXPECT_EQ(scanner.sampleRate(), c.sampleRate);
}

INSTANTIATE_TEST_SUITE_P(FFmpeg, RealFiles, testing::Values(
    RealCase{"Mp3Mpeg1Cbr", {"-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}, Format::mp3, 44100},
    RealCase{"Mp3Mpeg1VbrWithID3", {"-ar", "48000", "-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0", "-f", "mp3"}, Format::mp3, 48000},
    RealCase{"Mp3Mpeg2", {"-ar", "22050", "-c:a", "libmp3lame", "-b:a", "64k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}, Format::mp3, 22050},
    RealCase{"Mp3Mpeg25", {"-ar", "11025", "-c:a", "libmp3lame", "-b:a", "32k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}, Format::mp3, 11025},
    RealCase{"Mp3Mpeg25At8000Vbr", {"-ar", "8000", "-c:a", "libmp3lame", "-q:a", "6", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}, Format::mp3, 8000},
    RealCase{"Mp2Layer2", {"-ar", "48000", "-c:a", "mp2", "-b:a", "192k", "-f", "mp2"}, Format::mp3, 48000},
    RealCase{"Adts44100", {"-ar", "44100", "-c:a", "aac", "-b:a", "128k", "-f", "adts"}, Format::adts, 44100},
    RealCase{"Adts8000Mono", {"-ar", "8000", "-ac", "1", "-c:a", "aac", "-b:a", "16k", "-f", "adts"}, Format::adts, 8000}),
    [](const testing::TestParamInfo<RealCase> &info) { return std::string(info.param.name); });

} // namespace
