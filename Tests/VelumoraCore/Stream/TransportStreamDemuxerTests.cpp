#include "Support/FFmpeg.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TransportStreamWriter.h"
#include "VelumoraCore/Stream/ID3.h"
#include "VelumoraCore/Stream/TransportStreamDemuxer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int pmtPID = 0x1000;
constexpr int audioPID = 0x101;
constexpr int id3PID = 0x102;

// Recognisable audio payloads: an ADTS-like and an MPEG-audio-like frame start.
const QByteArray adtsFrame = QByteArray("\xFF\xF1\x50\x80", 4) + QByteArray(300, 'a');
const QByteArray mpegFrame = QByteArray("\xFF\xFB\x90\xC4", 4) + QByteArray(300, 'm');

QString codecName(StreamCodec codec)
{
    return codec.rawValue();
}

QByteArray titleTag(const QString &artist, const QString &title)
{
    return TransportStreamWriter::id3Tag({{"TPE1", TransportStreamWriter::textBody(artist)},
                                          {"TIT2", TransportStreamWriter::textBody(title)}});
}

// PAT, PMT with AAC audio and timed metadata, then the given packets.
QByteArray aacProgram(TransportStreamWriter &writer)
{
    return writer.associationTable(pmtPID) + writer.programMap(pmtPID, {{0x0F, audioPID}, {0x15, id3PID}});
}

// Demuxes all of data in one call and flushes, as the HLS client does per segment.
struct Demuxed {
    QByteArray audio;
    QList<QByteArray> id3;
};

Demuxed demuxAll(TransportStreamDemuxer &demuxer, const QByteArray &data)
{
    auto out = demuxer.feed(data);
    out.id3 += demuxer.flush();
    return {out.audio, out.id3};
}

// ---- Packet walk and resynchronisation

TEST(TransportStreamWalk, APartialPacketWaitsForTheRest)
{
    TransportStreamWriter writer;
    const QByteArray stream = aacProgram(writer) + writer.pes(audioPID, 0xC0, adtsFrame);
    ASSERT_EQ(stream.size() % 188, 0);
    TransportStreamDemuxer whole;
    ASSERT_EQ(demuxAll(whole, stream).audio, adtsFrame);

    // 187 bytes demux nothing; one more byte completes the packet.
    TransportStreamDemuxer demuxer;
    const QByteArray pat = stream.left(188);
    EXPECT_EQ(demuxer.feed(pat.left(187)).audio, QByteArray());
    EXPECT_EQ(demuxer.feed(pat.mid(187)).audio, QByteArray());
    // The table in that packet was read: the PMT and audio of the rest arrive as normal.
    EXPECT_EQ(demuxer.feed(stream.mid(188)).audio, adtsFrame);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac"));
}

TEST(TransportStreamWalk, AnyCutOfTheBytesGivesTheSameOutput)
{
    TransportStreamWriter writer;
    QByteArray stream = aacProgram(writer);
    for (int i = 0; i < 20; ++i) {
        stream += writer.pes(audioPID, 0xC0, adtsFrame + QByteArray::number(i));
        if (i % 5 == 0)
            stream += writer.pes(id3PID, 0xBD, titleTag(QStringLiteral("Band"), QStringLiteral("Song %1").arg(i)));
    }
    TransportStreamDemuxer whole;
    const Demuxed reference = demuxAll(whole, stream);
    ASSERT_EQ(reference.id3.size(), 4);

    for (const int step : {1, 7, 187, 188, 189, 1000, 4096}) {
        TransportStreamDemuxer demuxer;
        Demuxed pieces;
        for (qsizetype at = 0; at < stream.size(); at += step) {
            auto out = demuxer.feed(stream.mid(at, step));
            pieces.audio += out.audio;
            pieces.id3 += out.id3;
        }
        pieces.id3 += demuxer.flush();
        EXPECT_EQ(pieces.audio, reference.audio) << step;
        EXPECT_EQ(pieces.id3, reference.id3) << step;
    }
}

TEST(TransportStreamWalk, JunkBetweenPacketsIsDroppedAtAConfirmedSyncByte)
{
    TransportStreamWriter writer;
    const QByteArray head = aacProgram(writer);
    const QByteArray first = writer.pes(audioPID, 0xC0, adtsFrame);
    const QByteArray second = writer.pes(audioPID, 0xC0, mpegFrame);

    struct Case {
        const char *name;
        QByteArray junk;
    };
    const Case cases[] = {
        {"plain junk", QByteArray("junk bytes between packets")},
        {"a lone sync byte in the junk", QByteArray("ab\x47zz", 5)},
        {"sync bytes with no partner", "x" + QByteArray(40, char(0x47))},
        {"one byte", QByteArray("\x00", 1)},
    };
    for (const Case &c : cases) {
        TransportStreamDemuxer demuxer;
        const QByteArray stream = QByteArray("garbage first") + head + first + c.junk + second;
        EXPECT_EQ(demuxAll(demuxer, stream).audio, adtsFrame + mpegFrame) << c.name;
    }
}

TEST(TransportStreamWalk, ACandidateInTheLastPacketLengthIsTakenWithoutConfirmation)
{
    TransportStreamWriter writer;
    const QByteArray head = aacProgram(writer);
    const QByteArray last = writer.pes(audioPID, 0xC0, QByteArray("\xFF\xF1", 2) + QByteArray(100, 'z'));
    ASSERT_EQ(last.size(), 188);
    TransportStreamDemuxer demuxer;
    // Junk, then exactly one packet that fills the end: demuxed at once.
    const auto out = demuxer.feed(head + QByteArray("xyz") + last);
    EXPECT_EQ(out.audio, QByteArray("\xFF\xF1", 2) + QByteArray(100, 'z'));
}

TEST(TransportStreamWalk, AStreamThatNeverSyncsKeepsNothing)
{
    TransportStreamWriter writer;
    TransportStreamDemuxer demuxer;
    // An unsynchronised stream: nothing is demuxed and nothing grows without bound; what is
    // kept is fed again with the next call and can still begin a packet.
    const QByteArray junk(10000, 'j');
    EXPECT_EQ(demuxer.feed(junk).audio, QByteArray());
    const QByteArray stream = aacProgram(writer) + writer.pes(audioPID, 0xC0, adtsFrame);
    EXPECT_EQ(demuxAll(demuxer, stream).audio, adtsFrame);
}

// ---- Packets and tables

TEST(TransportStreamPackets, PacketsWithoutPayloadAddNothing)
{
    TransportStreamWriter writer;
    QByteArray stream = aacProgram(writer) + writer.pes(audioPID, 0xC0, adtsFrame);
    // Adaptation field only (control 0b10).
    QByteArray noPayload = writer.packet(audioPID, false, QByteArray(184, 'X'));
    noPayload[3] = char((quint8(noPayload[3]) & 0x0F) | 0x20);
    // Adaptation field that fills the packet.
    QByteArray filled = writer.packet(audioPID, false, QByteArray(184, 'Y'));
    filled[3] = char((quint8(filled[3]) & 0x0F) | 0x30);
    filled[4] = char(183);
    // Adaptation field that claims more than the packet.
    QByteArray overlong = filled;
    overlong[4] = char(250);
    stream += noPayload + filled + overlong;
    TransportStreamDemuxer demuxer;
    EXPECT_EQ(demuxAll(demuxer, stream).audio, adtsFrame);
}

TEST(TransportStreamPackets, ContinuityJumpsAreNotChecked)
{
    TransportStreamWriter writer;
    QByteArray stream = aacProgram(writer);
    QByteArray expected;
    for (int i = 0; i < 6; ++i) {
        writer.setContinuity(audioPID, i * 5);
        const QByteArray payload = adtsFrame + QByteArray(i * 70, char('0' + i));
        stream += writer.pes(audioPID, 0xC0, payload);
        expected += payload;
    }
    TransportStreamDemuxer demuxer;
    EXPECT_EQ(demuxAll(demuxer, stream).audio, expected);
}

TEST(TransportStreamTables, TheFirstProgramWithANumberNamesTheMap)
{
    TransportStreamWriter writer;
    const QByteArray stream = writer.associationTable({{0, 0x10}, {7, pmtPID}, {8, 0x1100}})
        + writer.programMap(0x1100, {{0x03, 0x200}}) + writer.programMap(pmtPID, {{0x0F, audioPID}})
        + writer.pes(0x200, 0xC0, mpegFrame) + writer.pes(audioPID, 0xC0, adtsFrame);
    TransportStreamDemuxer demuxer;
    EXPECT_EQ(demuxAll(demuxer, stream).audio, adtsFrame);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac"));
}

TEST(TransportStreamTables, TheFirstAudioEntryOfTheMapWins)
{
    TransportStreamWriter writer;
    const QByteArray stream = writer.associationTable(pmtPID)
        + writer.programMap(pmtPID, {{0x1B, 0x100}, {0x0F, 0x101}, {0x03, 0x102}}, 6)
        + writer.pes(0x100, 0xE0, QByteArray(50, 'v')) + writer.pes(0x102, 0xC0, mpegFrame)
        + writer.pes(0x101, 0xC0, adtsFrame);
    TransportStreamDemuxer demuxer;
    EXPECT_EQ(demuxAll(demuxer, stream).audio, adtsFrame);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac"));
}

TEST(TransportStreamTables, AChangedMapKeepsTheChosenStreamAndSetsItsCodecAgain)
{
    TransportStreamWriter writer;
    TransportStreamDemuxer demuxer;
    auto first = demuxAll(demuxer, aacProgram(writer) + writer.pes(audioPID, 0xC0, adtsFrame));
    EXPECT_EQ(first.audio, adtsFrame);

    // A new map moves the audio to another PID: the old choice holds, the new PID is ignored.
    auto moved = demuxAll(demuxer, writer.programMap(pmtPID, {{0x03, 0x120}}) + writer.pes(0x120, 0xC0, mpegFrame)
                                       + writer.pes(audioPID, 0xC0, adtsFrame));
    EXPECT_EQ(moved.audio, adtsFrame);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac"));

    // A map that lists the chosen PID with another type changes the codec.
    auto retyped = demuxAll(demuxer, writer.programMap(pmtPID, {{0x04, audioPID}}) + writer.pes(audioPID, 0xC0, mpegFrame));
    EXPECT_EQ(retyped.audio, mpegFrame);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("mp3"));

    // After a discontinuity the layout is learnt again from the next tables.
    demuxer.reset();
    auto relearnt = demuxAll(demuxer, writer.associationTable(pmtPID) + writer.programMap(pmtPID, {{0x0F, 0x120}})
                                          + writer.pes(audioPID, 0xC0, mpegFrame) + writer.pes(0x120, 0xC0, adtsFrame));
    EXPECT_EQ(relearnt.audio, adtsFrame);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac"));
}

TEST(TransportStreamTables, MalformedTablesAreSkipped)
{
    TransportStreamWriter writer;
    struct Case {
        const char *name;
        QByteArray tables;
    };
    QByteArray wrongPatId = writer.associationTable(pmtPID);
    wrongPatId[5] = char(0x42);
    QByteArray patPointerPastEnd = writer.associationTable(pmtPID);
    patPointerPastEnd[4] = char(180);
    QByteArray wrongPmtId = writer.programMap(pmtPID, {{0x03, audioPID}});
    wrongPmtId[5] = char(0x03);
    QByteArray pmtLengthPastPacket = writer.programMap(pmtPID, {{0x03, audioPID}});
    pmtLengthPastPacket[6] = char(0xBF); // section length 0xFFF
    pmtLengthPastPacket[7] = char(0xFF);
    QByteArray pmtInfoPastPacket = writer.programMap(pmtPID, {{0x03, audioPID}});
    pmtInfoPastPacket[15] = char(0xFF);
    pmtInfoPastPacket[16] = char(0xFF);
    const Case cases[] = {
        {"association table with another id", wrongPatId + writer.programMap(pmtPID, {{0x03, audioPID}})},
        {"association pointer past the packet", patPointerPastEnd + writer.programMap(pmtPID, {{0x03, audioPID}})},
        {"map with another id", writer.associationTable(pmtPID) + wrongPmtId},
        {"map info length past the packet", writer.associationTable(pmtPID) + pmtInfoPastPacket},
    };
    for (const Case &c : cases) {
        TransportStreamDemuxer demuxer;
        // Without a usable map the demuxer adopts the first MPEG-audio PES and guesses its codec.
        const auto out = demuxAll(demuxer, c.tables + writer.pes(0x300, 0xE0, QByteArray(10, 'v'))
                                               + writer.pes(0x301, 0xC0, adtsFrame));
        EXPECT_EQ(out.audio, adtsFrame) << c.name;
        EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac")) << c.name;
    }
    // The map with its section running past the packet still lists its streams within the packet.
    TransportStreamDemuxer lenient;
    EXPECT_EQ(demuxAll(lenient, writer.associationTable(pmtPID) + pmtLengthPastPacket + writer.pes(audioPID, 0xC0, mpegFrame)).audio,
              mpegFrame);
    EXPECT_EQ(codecName(lenient.codec()), QStringLiteral("mp3"));
}

// ---- Audio without tables

TEST(TransportStreamAudio, WithoutTablesTheFirstAudioPESIsAdoptedAndItsCodecGuessed)
{
    struct Case {
        QByteArray payload;
        const char *codec;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xF1\x50\x80", 4) + QByteArray(20, 'a'), "aac"},
        {QByteArray("\xFF\xF9\x50\x80", 4) + QByteArray(20, 'a'), "aac"},
        {QByteArray("\xFF\xFB\x90\xC4", 4) + QByteArray(20, 'm'), "mp3"},
        {QByteArray("\x00\xFF\x10\xFF\xE2", 5), "mp3"},
        {QByteArray("no sync at all"), "unknown"},
    };
    for (const Case &c : cases) {
        TransportStreamWriter writer;
        TransportStreamDemuxer demuxer;
        const QByteArray stream = writer.pes(0x44, 0xE0, QByteArray(30, 'v')) + writer.pes(0x45, 0xBD, QByteArray(30, 'p'))
            + writer.pes(0x46, 0xC3, c.payload) + writer.pes(0x47, 0xC0, QByteArray(30, 'o'));
        EXPECT_EQ(demuxAll(demuxer, stream).audio, c.payload) << c.codec;
        EXPECT_EQ(codecName(demuxer.codec()), QString::fromLatin1(c.codec));
    }
}

TEST(TransportStreamAudio, TheTailOfAnUnseenPESIsDroppedAlsoAfterReset)
{
    TransportStreamWriter writer;
    const QByteArray program = aacProgram(writer);
    const QByteArray long1 = adtsFrame + QByteArray(200, 'b'); // three packets
    const QByteArray pes1 = writer.pes(audioPID, 0xC0, long1);
    ASSERT_EQ(pes1.size(), 3 * 188);
    const QByteArray pes2 = writer.pes(audioPID, 0xC0, mpegFrame);

    TransportStreamDemuxer demuxer;
    // The map is known, but the first PES is joined in its middle.
    const auto started = demuxAll(demuxer, program + pes1.mid(188) + pes2);
    EXPECT_EQ(started.audio, mpegFrame);

    demuxer.reset();
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac")); // kept across the reset
    const auto afterReset = demuxAll(demuxer, program + pes1.mid(188) + pes2);
    EXPECT_EQ(afterReset.audio, mpegFrame);
}

TEST(TransportStreamAudio, ResetDropsAPartialPacket)
{
    TransportStreamWriter writer;
    TransportStreamDemuxer demuxer;
    const QByteArray program = aacProgram(writer);
    const QByteArray pes = writer.pes(audioPID, 0xC0, adtsFrame);
    EXPECT_EQ(demuxer.feed(program + pes.left(100)).audio, QByteArray());
    demuxer.reset();
    // Had the 100 bytes been kept, they would have joined these into a broken packet.
    EXPECT_EQ(demuxAll(demuxer, program + pes).audio, adtsFrame);
}

TEST(TransportStreamAudio, APESHeaderWithoutStartCodeDropsThePacket)
{
    TransportStreamWriter writer;
    QByteArray broken = writer.pes(audioPID, 0xC0, mpegFrame);
    broken[4 + 2] = char(0x02); // 00 00 02: no start code
    TransportStreamDemuxer demuxer;
    EXPECT_EQ(demuxAll(demuxer, aacProgram(writer) + broken + writer.pes(audioPID, 0xC0, adtsFrame)).audio, adtsFrame);
}

// ---- Timed metadata

TEST(TransportStreamMetadata, EachTagIsReturnedWhenTheNextStartsOrByFlush)
{
    TransportStreamWriter writer;
    const QByteArray tag1 = titleTag(QStringLiteral("Band"), QStringLiteral("Song"));
    const QByteArray tag2 = titleTag(QStringLiteral("Other"), QString::fromUtf8("Пісня")) + QByteArray(300, '\0');
    TransportStreamDemuxer demuxer;
    const auto first = demuxer.feed(aacProgram(writer) + writer.pes(id3PID, 0xBD, tag1) + writer.pes(audioPID, 0xC0, adtsFrame));
    EXPECT_TRUE(first.id3.isEmpty());
    const auto second = demuxer.feed(writer.pes(id3PID, 0xBD, tag2));
    ASSERT_EQ(second.id3.size(), 1);
    // The PES is padded to whole packets, and the padding of the last one is stuffing: the tag
    // comes back exactly.
    EXPECT_EQ(second.id3.first(), tag1);
    const auto flushed = demuxer.flush();
    ASSERT_EQ(flushed.size(), 1);
    EXPECT_EQ(flushed.first(), tag2);
    EXPECT_TRUE(demuxer.flush().isEmpty());

    EXPECT_EQ(ID3::streamTitle(ID3::textFrames(second.id3.first())), QStringLiteral("Band - Song"));
    EXPECT_EQ(ID3::streamTitle(ID3::textFrames(flushed.first())), QString::fromUtf8("Other - Пісня"));
}

TEST(TransportStreamMetadata, MetadataBeforeTheAudioIsChosenIsKept)
{
    TransportStreamWriter writer;
    const QByteArray tag = titleTag(QStringLiteral("A"), QStringLiteral("B"));
    TransportStreamDemuxer demuxer;
    // The map names only the metadata stream; no audio is chosen yet when the tag arrives.
    const auto out = demuxAll(demuxer, writer.associationTable(pmtPID) + writer.programMap(pmtPID, {{0x15, id3PID}})
                                           + writer.pes(id3PID, 0xBD, tag) + writer.pes(0x130, 0xC0, adtsFrame));
    EXPECT_EQ(out.audio, adtsFrame);
    ASSERT_EQ(out.id3.size(), 1);
    EXPECT_EQ(ID3::streamTitle(ID3::textFrames(out.id3.first())), QStringLiteral("A - B"));
}

TEST(TransportStreamMetadata, ALaterMapEntryReplacesTheMetadataStream)
{
    TransportStreamWriter writer;
    TransportStreamDemuxer demuxer;
    const auto out = demuxAll(demuxer, writer.associationTable(pmtPID)
                                           + writer.programMap(pmtPID, {{0x15, 0x140}, {0x0F, audioPID}, {0x15, 0x141}})
                                           + writer.pes(0x140, 0xBD, titleTag("X", "Old"))
                                           + writer.pes(0x141, 0xBD, titleTag("X", "New")));
    ASSERT_EQ(out.id3.size(), 1);
    EXPECT_EQ(ID3::streamTitle(ID3::textFrames(out.id3.first())), QStringLiteral("X - New"));
}

// ---- The codec guess

TEST(TransportStreamCodecGuess, ByTheFirstFrameSyncInTheBounds)
{
    struct Case {
        QByteArray bytes;
        qsizetype from, to;
        const char *expected;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xF1", 2), 0, 2, "aac"},
        {QByteArray("\xFF\xF0", 2), 0, 2, "aac"},
        {QByteArray("\xFF\xF8", 2), 0, 2, "aac"},
        {QByteArray("\xFF\xF2", 2), 0, 2, "mp3"},  // layer bits set: MPEG audio
        {QByteArray("\xFF\xE0", 2), 0, 2, "mp3"},
        {QByteArray("\xFF\xDF\xFF\xFB", 4), 0, 4, "mp3"},
        {QByteArray("\xFF\xF1", 2), 0, 1, "unknown"},
        {QByteArray("\xFF\xF1\xFF\xFB", 4), 1, 4, "mp3"},
        {QByteArray("\xFF\xF1", 2), -5, 100, "aac"},
        {QByteArray(), 0, 0, "unknown"},
        {QByteArray(10, char(0xFF)), 0, 10, "mp3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codecName(TransportStreamDemuxer::guessCodec(c.bytes, c.from, c.to)), QString::fromLatin1(c.expected))
            << c.bytes.toHex().constData() << " " << c.from << ".." << c.to;
}

// ---- Real segments made by ffmpeg

struct RealCase {
    const char *name;
    QStringList encode; // ffmpeg output options for the elementary stream
    const char *extension;
    const char *codec;
};

class RealSegments : public testing::TestWithParam<RealCase> {};

TEST_P(RealSegments, YieldTheElementaryStreamByteForByte)
{
    if (FFmpeg::program().isEmpty())
        GTEST_SKIP() << FFmpeg::missing;
    const RealCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elementary = dir.filePath(QStringLiteral("audio.") + QString::fromLatin1(c.extension));
    const QString segment = dir.filePath(QStringLiteral("audio.ts"));
    ASSERT_EQ(FFmpeg::run(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=4"} + c.encode + QStringList{elementary}),
              QString());
    // The same frames copied into a transport stream: the demuxer must give them back unchanged.
    ASSERT_EQ(FFmpeg::run({"-i", elementary, "-c", "copy", "-f", "mpegts", segment}), QString());
    QFile elementaryFile(elementary);
    QFile segmentFile(segment);
    ASSERT_TRUE(elementaryFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(segmentFile.open(QIODevice::ReadOnly));
    const QByteArray expected = elementaryFile.readAll();
    const QByteArray ts = segmentFile.readAll();
    ASSERT_GT(expected.size(), 1000);

    TransportStreamDemuxer demuxer;
    EXPECT_EQ(demuxAll(demuxer, ts).audio, expected) << c.name;
    EXPECT_EQ(codecName(demuxer.codec()), QString::fromLatin1(c.codec)) << c.name;

    // Cut at random places, as network reads come.
    TransportStreamDemuxer pieces;
    QByteArray audio;
    auto *random = QRandomGenerator::global();
    for (qsizetype at = 0; at < ts.size();) {
        const qsizetype step = random->bounded(1, 3000);
        audio += pieces.feed(ts.mid(at, step)).audio;
        at += step;
    }
    EXPECT_EQ(audio, expected) << c.name;

    // Two segments one after the other, as an HLS client feeds them.
    TransportStreamDemuxer twice;
    EXPECT_EQ(demuxAll(twice, ts).audio + demuxAll(twice, ts).audio, expected + expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(FFmpeg, RealSegments, testing::Values(
    RealCase{"AAC", {"-c:a", "aac", "-b:a", "96k", "-f", "adts"}, "aac", "aac"},
    RealCase{"MP3", {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}, "mp3", "mp3"},
    RealCase{"MP2", {"-c:a", "mp2", "-b:a", "192k", "-f", "mp2"}, "mp2", "mp3"}),
    [](const testing::TestParamInfo<RealCase> &info) { return std::string(info.param.name); });

TEST(RealSegmentsHLS, AnFFmpegHLSSegmentHasItsAudioFound)
{
    if (FFmpeg::program().isEmpty())
        GTEST_SKIP() << FFmpeg::missing;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(FFmpeg::run({"-f", "lavfi", "-i", "sine=frequency=300:duration=3", "-c:a", "aac", "-f", "hls", "-hls_time", "1",
                           "-hls_playlist_type", "vod", "-hls_segment_filename", dir.filePath("s%d.ts"), dir.filePath("p.m3u8")}),
              QString());
    QFile file(dir.filePath(QStringLiteral("s0.ts")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TransportStreamDemuxer demuxer;
    const auto out = demuxAll(demuxer, file.readAll());
    ASSERT_GT(out.audio.size(), 100);
    EXPECT_EQ(quint8(out.audio[0]), 0xFF);
    EXPECT_EQ(quint8(out.audio[1]) & 0xF6, 0xF0);
    EXPECT_EQ(codecName(demuxer.codec()), QStringLiteral("aac"));
    EXPECT_TRUE(out.id3.isEmpty());
}

TEST(RealSegmentsShared, TheSharedTransportStreamFixturesDemux)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    for (const auto &[kind, codec] : {std::pair{MediaFixtures::Kind::mpegTsAac, "aac"}, std::pair{MediaFixtures::Kind::mpegTsMp2, "mp3"}}) {
        const auto file = MediaFixtures::path(kind);
        ASSERT_TRUE(file) << MediaFixtures::name(kind);
        QFile ts(*file);
        ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
        TransportStreamDemuxer demuxer;
        const auto out = demuxAll(demuxer, ts.readAll());
        EXPECT_EQ(codecName(demuxer.codec()), QString::fromLatin1(codec)) << MediaFixtures::name(kind);
        // Two seconds of audio: many frames, starting with a frame sync.
        ASSERT_GT(out.audio.size(), 10000) << MediaFixtures::name(kind);
        EXPECT_EQ(quint8(out.audio[0]), 0xFF) << MediaFixtures::name(kind);
        EXPECT_EQ(codecName(TransportStreamDemuxer::guessCodec(out.audio, 0, out.audio.size())), QString::fromLatin1(codec));
    }
}

} // namespace
