// The file encoder against ffprobe and ffmpeg: codec, rate, channels and bit rate as asked, a
// file that decodes cleanly and carries no metadata of its own, and a failure at closing that
// is reported.

#include "Platform/AudioFileEncoder.h"

#include "Support/FFmpeg.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One second of a 440 Hz sine per channel, in buffers of 1000 frames.
QList<PCMBufferRef> sine(int rate, quint32 channels, double seconds = 1.0)
{
    // Each buffer has room for 1000 frames and the last one is usually shorter. One second at
    // 44100 Hz gives 44 full buffers and one of 100 frames.
    QList<PCMBufferRef> buffers;
    const auto format = AudioFormat::pcm(rate, channels);
    const qint64 total = qint64(seconds * rate);
    for (qint64 at = 0; at < total; at += 1000) {
        auto buffer = PCMBuffer::make(*format, 1000);
        const auto frames = quint32(std::min<qint64>(1000, total - at));
        // The phase is computed from at + i, the frame's place in the whole signal, so the sine
        // runs on without a jump from one buffer to the next.
        for (quint32 c = 0; c < channels; ++c)
            for (quint32 i = 0; i < frames; ++i)
                buffer->floatChannelData(c)[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(at + i) / rate));
        // The length marks how many of the 1000 frames hold samples. Without it the short last
        // buffer would not tell its 100 frames from its unused room.
        buffer->setFrameLength(frames);
        buffers.append(buffer);
    }
    return buffers;
}

// Runs ffprobe and returns its JSON report. A program that does not start, runs past 30 seconds or
// prints no JSON gives an empty object, so callers then see missing fields instead of a crash.
QJsonObject ffprobe(const QString &path)
{
    QProcess process;
    process.start(PeerTools::findProgram(QStringLiteral("ffprobe")),
                  {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path});
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// One row of the table below: the first five fields drive the encoder, the last two are what is
// expected back.
struct Case {
    const char *name;
    AudioFileEncoder::Codec codec;
    const char *extension;
    int rate;
    quint32 channels;
    const char *ffprobeCodec;
    qint64 bitRate; // 0: lossless
};

class AudioFileEncoderTest : public testing::TestWithParam<Case> {};

TEST_P(AudioFileEncoderTest, WritesAFileOfTheCodecRateAndChannelsThatDecodesCleanly)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const Case &c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.") + QLatin1String(c.extension));
    // No bit rate is passed here, so the numbers in the table are what the encoder picks by
    // itself, such as 128000 for mono AAC and 256000 for stereo.
    auto encoder = AudioFileEncoder::create(path, c.codec, c.rate, int(c.channels));
    ASSERT_TRUE(encoder) << encoder.error().toStdString();
    for (const auto &buffer : sine(c.rate, c.channels, 2.0))
        ASSERT_TRUE((*encoder)->write(*buffer));
    // finish() completes the file, so it has to come before ffmpeg and ffprobe look at it.
    const auto finished = (*encoder)->finish();
    ASSERT_TRUE(finished) << finished.error().toStdString();

    // Decoding to the null muxer reads the whole file, and at this log level ffmpeg prints nothing
    // but errors, so an empty answer means that every packet decoded.
    EXPECT_EQ(FFmpeg::run({"-v", "error", "-i", path, "-f", "null", "-"}), QString());
    const QJsonObject probe = ffprobe(path);
    const QJsonObject stream = probe.value("streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), QLatin1String(c.ffprobeCodec));
    // ffprobe writes the sample rate as a JSON string but the channel count as a number, hence the
    // two ways of reading them.
    EXPECT_EQ(stream.value("sample_rate").toString().toInt(), c.rate);
    EXPECT_EQ(stream.value("channels").toInt(), int(c.channels));
    // For a lossy codec the encoder's own figure is compared, since the rate measured in a file
    // varies with its content. A lossless one has no target rate, so its sample depth of 16 bits
    // is checked instead.
    if (c.bitRate > 0)
        EXPECT_EQ((*encoder)->bitRate(), c.bitRate);
    else
        EXPECT_EQ(stream.value("bits_per_raw_sample").toString().toInt(), 16);
    // The tolerance leaves room for codec padding: an AAC frame of 1024 samples at 44100 Hz lasts
    // about 0.023 seconds, so two of them still fit.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 2.0, 0.05);
    // The tags written after closing are the only ones: no encoder name of the library's.
    const QJsonObject tags = probe.value("format").toObject().value("tags").toObject();
    EXPECT_FALSE(tags.contains("encoder")) << QJsonDocument(tags).toJson().toStdString();
}

// The name of each row becomes the suffix of its test, so names have to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codecs, AudioFileEncoderTest,
    testing::Values(Case{"AacMono", AudioFileEncoder::Codec::aac, "m4a", 44100, 1, "aac", 128000},
                    Case{"AacStereo", AudioFileEncoder::Codec::aac, "m4a", 48000, 2, "aac", 256000},
                    Case{"AlacStereo", AudioFileEncoder::Codec::alac, "m4a", 44100, 2, "alac", 0},
                    Case{"FlacStereo", AudioFileEncoder::Codec::flac, "flac", 44100, 2, "flac", 0},
                    Case{"FlacMono", AudioFileEncoder::Codec::flac, "flac", 22050, 1, "flac", 0},
                    Case{"AdtsStereo", AudioFileEncoder::Codec::adts, "aac", 44100, 2, "aac", 256000}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A bare ADTS stream at the bit rate asked for, as a station would send it.
TEST(AudioFileEncoder, AnAacStreamIsWrittenAtTheBitRateGiven)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stream.aac"));
    // The fifth argument replaces the encoder's own choice, which for this codec, rate and channel
    // count is 256000 in the table above.
    auto encoder = AudioFileEncoder::create(path, AudioFileEncoder::Codec::adts, 44100, 2, 128000);
    ASSERT_TRUE(encoder) << encoder.error().toStdString();
    EXPECT_EQ((*encoder)->bitRate(), 128000);
    for (const auto &buffer : sine(44100, 2))
        ASSERT_TRUE((*encoder)->write(*buffer));
    ASSERT_TRUE((*encoder)->finish());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(2);
    // Every ADTS frame starts with the 12-bit sync word.
    ASSERT_EQ(head.size(), 2);
    // The cast matters where char is signed: there the byte 0xFF would read as -1 and never equal
    // 255.
    EXPECT_EQ(uchar(head[0]), 0xFF);
    // The sync word ends in the upper half of the second byte. The lower half holds other header
    // fields and is masked away, so 0xF1 and 0xF9 both pass.
    EXPECT_EQ(uchar(head[1]) & 0xF0, 0xF0);
    EXPECT_EQ(ffprobe(path).value("format").toObject().value("format_name").toString(), QStringLiteral("aac"));
}

TEST(AudioFileEncoder, BuffersOfAnotherRateOrChannelCountAreConvertedToTheFilesOwn)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mixed.flac"));
    auto encoder = AudioFileEncoder::create(path, AudioFileEncoder::Codec::flac, 44100, 2);
    ASSERT_TRUE(encoder);
    // A second in the file's own format comes first, then a second of mono at half the rate, so
    // the encoder has to change its conversion in the middle of a file.
    for (const auto &buffer : sine(44100, 2))
        ASSERT_TRUE((*encoder)->write(*buffer));
    for (const auto &buffer : sine(22050, 1))
        ASSERT_TRUE((*encoder)->write(*buffer));
    ASSERT_TRUE((*encoder)->finish());
    EXPECT_EQ(FFmpeg::run({"-v", "error", "-i", path, "-f", "null", "-"}), QString());
    // One second of each makes two. Had the 22050 mono frames been stored unconverted at 44100 Hz,
    // they would last half a second and the file 1.5.
    EXPECT_NEAR(ffprobe(path).value("format").toObject().value("duration").toString().toDouble(), 2.0, 0.05);
}

// A device that takes nothing ("No space left on device"): the encoder's buffered writes fail
// only when the file is completed and closed, and that failure must be reported.
TEST(AudioFileEncoder, AFailureWhenTheFileIsCompletedIsReported)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    auto encoder = AudioFileEncoder::create(QStringLiteral("/dev/full"), AudioFileEncoder::Codec::flac, 44100, 2);
    ASSERT_TRUE(encoder) << encoder.error().toStdString();
    bool failed = false;
    // After the first failed write the short circuit skips the remaining ones. At 0.2 seconds
    // there are just 8820 frames, little enough that the writes may all seem to succeed.
    for (const auto &buffer : sine(44100, 2, 0.2))
        failed = failed || !(*encoder)->write(*buffer);
    const auto finished = (*encoder)->finish();
    EXPECT_TRUE(failed || !finished);
    // A failed write does not excuse the closing: finish() has to return an error whether or not a
    // write already did.
    ASSERT_FALSE(finished);
    EXPECT_FALSE(finished.error().isEmpty());
}

TEST(AudioFileEncoder, AFolderThatDoesNotExistFailsAtOnce)
{
    // The error is expected from create() itself, before any buffer is written.
    const auto encoder = AudioFileEncoder::create(QStringLiteral("/nonexistent-folder/x.m4a"), AudioFileEncoder::Codec::aac, 44100, 2);
    ASSERT_FALSE(encoder);
    EXPECT_FALSE(encoder.error().isEmpty());
}

} // namespace
