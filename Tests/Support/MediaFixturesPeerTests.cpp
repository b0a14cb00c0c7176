// The media fixtures, made by the real ffmpeg and checked by ffprobe and by decoding them.
#include "Support/MediaFixtures.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/WavAudio.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = MediaFixtures::Kind;

// One kind with what ffprobe must report for it. The values are written out here and not taken
// from the recipes, so a changed recipe shows up as a failure.
struct FixtureCase {
    Kind kind;
    const char *format;
    const char *codec;
    int channels;
    int sampleRate;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixtureCase. Without it a failure would show the raw bytes of the row.
void PrintTo(const FixtureCase &row, std::ostream *out)
{
    *out << MediaFixtures::name(row.kind);
}

class MediaFixturesPeerTest : public testing::TestWithParam<FixtureCase> {
protected:
    // Runs before each parameterized test, so the bodies below can count on both programs.
    void SetUp() override { VELUMORA_SKIP_WITHOUT(MediaFixtures::programs()); }
};

TEST_P(MediaFixturesPeerTest, FileHoldsWhatItsKindPromises)
{
    const FixtureCase &row = GetParam();
    const auto file = MediaFixtures::path(row.kind);
    ASSERT_TRUE(file) << file.error();
    EXPECT_TRUE(file->startsWith(MediaFixtures::folder()));
    const auto probe = MediaFixtures::probe(*file);
    ASSERT_TRUE(probe) << probe.error();
    EXPECT_EQ(probe->format, row.format);
    EXPECT_EQ(probe->codec, row.codec);
    EXPECT_EQ(probe->channels, row.channels);
    EXPECT_EQ(probe->sampleRate, row.sampleRate);
    // Lossy encoders work in whole frames and may add padding, so the length is not exactly 2
    // seconds. An MP3 frame of 1152 samples at 44.1 kHz lasts about 26 ms, so the tolerance covers
    // five of them.
    EXPECT_NEAR(probe->seconds, 2.0, 0.15);
}

TEST_P(MediaFixturesPeerTest, EachChannelCarriesItsOwnTone)
{
    const FixtureCase &row = GetParam();
    const auto file = MediaFixtures::path(row.kind);
    ASSERT_TRUE(file) << file.error();

    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("decoded.wav"));
    PeerProcess ffmpeg(QStringLiteral("ffmpeg decoding"));
    // No -y is needed, since the temporary folder is new and decoded.wav cannot exist yet. The
    // samples become 16-bit PCM whatever the codec was.
    const auto started = ffmpeg.start(PeerTools::findProgram(QStringLiteral("ffmpeg")),
                                      {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-i"), *file, QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wav});
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(ffmpeg.waitForExit(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.describe().toStdString();

    const auto audio = WavAudio::read(wav);
    ASSERT_TRUE(audio) << audio.error();
    const QList<double> tones = MediaFixtures::toneFrequencies(row.kind);
    // Has to stop the test on a mismatch, because the loop indexes tones by the channel number of
    // the decoded file.
    ASSERT_EQ(audio->channels, tones.size());
    for (int channel = 0; channel < audio->channels; ++channel) {
        // The low-frequency channel of 5.1 is band-limited by the encoder, so only its presence counts.
        if (tones[channel] >= 200) {
            // Two percent is narrow enough to catch swapped channels: 440 Hz allows 431.2 to
            // 448.8, while the nearest other tone is 550 Hz.
            EXPECT_NEAR(audio->toneFrequency(channel), tones[channel], tones[channel] * 0.02) << "channel " << channel;
        }
        // A sine with amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.35. The bound of 0.2
        // leaves room for coding loss but fails a silent channel.
        EXPECT_GT(audio->rms(channel), 0.2) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaFixturesPeerTest,
                         testing::Values(FixtureCase{Kind::mp3, "mp3", "mp3", 2, 44100},
                                         FixtureCase{Kind::aacAdts, "aac", "aac", 2, 44100},
                                         FixtureCase{Kind::oggVorbis, "ogg", "vorbis", 2, 44100},
                                         FixtureCase{Kind::oggOpus, "ogg", "opus", 2, 48000},
                                         FixtureCase{Kind::flac, "flac", "flac", 2, 44100},
                                         FixtureCase{Kind::aacSurround, "aac", "aac", 6, 48000},
                                         FixtureCase{Kind::mpegTsAac, "mpegts", "aac", 2, 48000},
                                         FixtureCase{Kind::mpegTsMp2, "mpegts", "mp2", 2, 48000}),
                         [](const testing::TestParamInfo<FixtureCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "aac-adts" becomes "aacadts". The results must also stay
                             // unique.
                             return QString::fromLatin1(MediaFixtures::name(info.param.kind)).remove(u'-').toStdString();
                         });

TEST(MediaFixturesPeer, MadeOnceThenTakenFromTheCache)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const auto first = MediaFixtures::path(Kind::mp3);
    ASSERT_TRUE(first) << first.error();
    const QDateTime made = QFileInfo(*first).lastModified();
    const auto second = MediaFixtures::path(Kind::mp3);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, *first);
    // A second ffmpeg run would have renamed a new file into place under the same path, so equal
    // paths alone would not prove a cache hit. The first call may itself have been served from an
    // earlier run.
    EXPECT_EQ(QFileInfo(*second).lastModified(), made);

    // Another recipe under the same name is another file.
    const auto louder = MediaFixtures::make(QStringLiteral("mp3"), QStringLiteral("mp3"),
                                            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("sine=frequency=1000:duration=0.5")});
    ASSERT_TRUE(louder) << louder.error();
    // Name and extension match those path uses for Kind::mp3, so only the hash of the arguments
    // can keep the two files apart.
    EXPECT_NE(*louder, *first);
    EXPECT_TRUE(QFileInfo::exists(*first));
}

TEST(MediaFixturesPeer, FailedRecipeLeavesNothingBehind)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    // lavfi has no source of this name, so ffmpeg starts but exits with an error, which takes make
    // through its clean-up branch.
    const auto broken = MediaFixtures::make(QStringLiteral("broken"), QStringLiteral("mp3"),
                                            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("no_such_source")});
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message.contains(QStringLiteral("broken")));
    // The pattern matches a finished "broken-<key>.mp3" as well as a
    // "broken-<key>.partial-<token>.mp3".
    const QStringList leftovers = QDir(MediaFixtures::folder()).entryList({QStringLiteral("broken-*")}, QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u',').toStdString();
}

TEST(MediaFixturesPeer, ProbeOfSomethingElseFails)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("notes.mp3"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are not audio frames\n");
    // Closing flushes the text to disk, so ffprobe reads a file with content and not an empty one.
    file.close();
    EXPECT_FALSE(MediaFixtures::probe(text));
    // An absent file must fail as well, apart from the case of a readable file without audio.
    EXPECT_FALSE(MediaFixtures::probe(folder.filePath(QStringLiteral("absent.mp3"))));
}

} // namespace
