// The PulseAudio peer against the real daemon, checked with its own client programs.
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int timeoutMs = 15000;

// Plays a steady tone to a sink through pacat until destroyed.
class TonePlayer {
public:
    // Writes the whole tone to a file first and lets pacat play it. It lasts 20 seconds, 960000
    // frames of 4 bytes, so a test has to finish listening within that time.
    Expected<void, PeerError> start(const PulseServer &pulse, const QString &sink, double frequency, double amplitude)
    {
        constexpr int rate = 48000;
        QByteArray raw;
        const int frames = rate * 20;
        raw.reserve(frames * 4);
        for (int i = 0; i < frames; ++i) {
            // The amplitude is a share of full scale and must not exceed 1, or the value no longer
            // fits 16 bits. 0.5 peaks near 16384.
            const auto value = qint16(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * frequency * i / rate)));
            for (int channel = 0; channel < 2; ++channel) {
                // Low byte first, as s16le wants: 16384 becomes 00 40. Both channels get the same
                // sample.
                raw += char(value & 0xff);
                raw += char((value >> 8) & 0xff);
            }
        }
        QFile file(m_folder.filePath(QStringLiteral("tone.raw")));
        if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size())
            return peerFailure(QStringLiteral("cannot write the tone"));
        // Closing writes out what is still buffered before pacat opens the file.
        file.close();
        PeerProcess::Options options;
        options.environment = pulse.environment();
        return m_process.start(PeerTools::findProgram(QStringLiteral("pacat")),
                               {QStringLiteral("--playback"), QStringLiteral("--device=%1").arg(sink), QStringLiteral("--raw"),
                                QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate),
                                QStringLiteral("--channels=2"), file.fileName()},
                               options);
    }

private:
    // Declared before the process, so it is destroyed after it and the file outlives its player.
    QTemporaryDir m_folder;
    PeerProcess m_process{QStringLiteral("pacat playing a tone")};
};

class PulseServerPeerTest : public testing::Test {
protected:
    // pacat is needed only by these tests, so the server's own list does not name it.
    void SetUp() override { VELUMORA_SKIP_WITHOUT(PulseServer::programs() + QStringList{QStringLiteral("pacat")}); }

    // Records short pieces until one holds sound (playback takes a moment to reach the monitor).
    static Expected<WavAudio, PeerError> recordUntilLoud(const PulseServer &pulse, const QString &sink)
    {
        // Filled by the first run of the check below, which has to happen before the value is
        // moved out.
        std::optional<Expected<WavAudio, PeerError>> last;
        PeerTools::waitFor([&] {
            last.emplace(pulse.record(sink, 300));
            // An error ends the wait at once. On a timeout the last quiet recording is returned,
            // and the caller's level check fails on it. The limit lies well under the tones used
            // here: amplitude 0.25 has an RMS of about 0.18.
            return !last->has_value() || (*last)->rms() > 0.05;
        }, timeoutMs);
        return std::move(*last);
    }
};

TEST_F(PulseServerPeerTest, SinksAreListedByItsOwnClientsAndTheFirstIsDefault)
{
    // The second sink differs from the defaults in rate and channels and has no description; the
    // first one's checks that text beyond ASCII survives the command line.
    PulseServer pulse({{QStringLiteral("speakers"), QStringLiteral("Колонки")}, {QStringLiteral("headphones"), {}, 44100, 1}});
    const auto started = pulse.start();
    ASSERT_TRUE(started) << started.error();

    const auto listed = pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_TRUE(listed->contains("speakers\tmodule-null-sink.c\ts16le 2ch 48000Hz")) << listed->toStdString();
    EXPECT_TRUE(listed->contains("headphones\tmodule-null-sink.c\ts16le 1ch 44100Hz")) << listed->toStdString();

    const auto fallback = pulse.pactl({QStringLiteral("get-default-sink")});
    ASSERT_TRUE(fallback) << fallback.error();
    EXPECT_EQ(fallback->trimmed(), "speakers");

    // The short listing has no descriptions, so the long one is asked for.
    const auto details = pulse.pactl({QStringLiteral("list"), QStringLiteral("sinks")});
    ASSERT_TRUE(details) << details.error();
    EXPECT_TRUE(QString::fromUtf8(*details).contains(QStringLiteral("Description: Колонки")));
}

TEST_F(PulseServerPeerTest, SinksComeAndGoWhileItRuns)
{
    PulseServer pulse;
    const auto started = pulse.start();
    ASSERT_TRUE(started) << started.error();
    const auto before = pulse.sinkNames();
    ASSERT_TRUE(before) << before.error();
    EXPECT_EQ(*before, QStringList{QStringLiteral("velumora_test")});

    const auto added = pulse.addSink({QStringLiteral("usb_dac"), QStringLiteral("USB DAC")});
    ASSERT_TRUE(added) << added.error();
    const auto withNew = pulse.sinkNames();
    ASSERT_TRUE(withNew) << withNew.error();
    // The order is compared as well: the sink added later is listed after the initial one.
    EXPECT_EQ(*withNew, (QStringList{QStringLiteral("velumora_test"), QStringLiteral("usb_dac")}));

    const auto removed = pulse.removeSink(QStringLiteral("usb_dac"));
    ASSERT_TRUE(removed) << removed.error();
    const auto removedFirst = pulse.removeSink(QStringLiteral("velumora_test"));
    ASSERT_TRUE(removedFirst) << removedFirst.error();
    const auto after = pulse.sinkNames();
    ASSERT_TRUE(after) << after.error();
    // The daemon loads no default modules, so nothing puts a substitute sink in place when the
    // last one goes.
    EXPECT_TRUE(after->isEmpty()) << after->join(u',').toStdString();

    // This sink is already removed. The next two are refused before pactl runs: one name has a
    // space and a semicolon, and the apostrophe would end the quoted description.
    EXPECT_FALSE(pulse.removeSink(QStringLiteral("usb_dac")));
    EXPECT_FALSE(pulse.addSink({QStringLiteral("bad name; rm")}));
    EXPECT_FALSE(pulse.addSink({QStringLiteral("quoted"), QStringLiteral("it's")}));
}

TEST_F(PulseServerPeerTest, MonitorRecordingHearsWhatIsPlayed)
{
    PulseServer pulse;
    const auto started = pulse.start();
    ASSERT_TRUE(started) << started.error();

    QTemporaryDir folder;
    const QString wavPath = folder.filePath(QStringLiteral("silence.wav"));
    // Recorded before the tone starts, so the monitor has only silence to give.
    const auto silence = pulse.record(QStringLiteral("velumora_test"), 200, wavPath);
    ASSERT_TRUE(silence) << silence.error();
    // 200 ms at 48000 Hz are exactly 9600 frames, since the recording is cut to length.
    EXPECT_EQ(silence->frames(), 48000 / 5);
    EXPECT_EQ(silence->channels, 2);
    EXPECT_LT(silence->peak(), 0.001);
    const auto readBack = WavAudio::read(wavPath);
    ASSERT_TRUE(readBack) << readBack.error();
    EXPECT_EQ(*readBack, *silence);

    TonePlayer tone;
    const auto playing = tone.start(pulse, QStringLiteral("velumora_test"), 1000, 0.5);
    ASSERT_TRUE(playing) << playing.error();
    const auto heard = recordUntilLoud(pulse, QStringLiteral("velumora_test"));
    ASSERT_TRUE(heard) << heard.error();
    // The RMS of a sine is its peak divided by the square root of two, here about 0.354.
    EXPECT_NEAR(heard->rms(), 0.5 / std::numbers::sqrt2, 0.05);
    EXPECT_NEAR(heard->toneFrequency(0), 1000, 10);
    EXPECT_NEAR(heard->toneFrequency(1), 1000, 10);
}

TEST_F(PulseServerPeerTest, RecorderRunsAlongsideOtherWork)
{
    PulseServer pulse({{QStringLiteral("a")}, {QStringLiteral("b")}});
    const auto started = pulse.start();
    ASSERT_TRUE(started) << started.error();
    TonePlayer tone;
    const auto playing = tone.start(pulse, QStringLiteral("b"), 440, 0.25);
    ASSERT_TRUE(playing) << playing.error();
    // The tone has to be heard on b first; otherwise silence on a would prove nothing.
    const auto loud = recordUntilLoud(pulse, QStringLiteral("b"));
    ASSERT_TRUE(loud) << loud.error();

    // Sink a runs at 48000 Hz stereo, so this also checks that a recording gets the format it asks
    // for.
    auto quiet = pulse.startRecording(QStringLiteral("a"), 44100, 1);
    ASSERT_TRUE(quiet) << quiet.error();
    EXPECT_TRUE((*quiet)->waitForMilliseconds(250, timeoutMs));
    const auto other = (*quiet)->stop(250);
    ASSERT_TRUE(other) << other.error();
    EXPECT_EQ(other->sampleRate, 44100);
    EXPECT_EQ(other->channels, 1);
    // 250 ms at 44100 Hz are 11025 frames.
    EXPECT_EQ(other->frames(), 44100 / 4);
    EXPECT_LT(other->peak(), 0.001) << "the tone goes to sink b only";
}

TEST_F(PulseServerPeerTest, ThisProcessTalksToItOnlyWhileItRuns)
{
    const QByteArray before = qgetenv("PULSE_SERVER");
    QString address;
    {
        // Destroyed in reverse order: the second puts back the first one's address, then the first
        // puts back the value from before the block.
        PulseServer first({PulseServer::Sink(QStringLiteral("one"))});
        PulseServer second({PulseServer::Sink(QStringLiteral("two"))});
        const auto firstStarted = first.start();
        ASSERT_TRUE(firstStarted) << firstStarted.error();
        const auto secondStarted = second.start();
        ASSERT_TRUE(secondStarted) << secondStarted.error();
        EXPECT_NE(first.serverAddress(), second.serverAddress());
        // The server started last is the one this process talks to.
        EXPECT_EQ(qgetenv("PULSE_SERVER"), second.serverAddress().toLocal8Bit());
        // The first server is still reached, because its pactl calls carry its own address.
        const auto firstSinks = first.sinkNames();
        ASSERT_TRUE(firstSinks) << firstSinks.error();
        EXPECT_EQ(*firstSinks, QStringList{QStringLiteral("one")});

        // A client started with this process's environment finds a server and never spawns one.
        const QString config = QString::fromLocal8Bit(qgetenv("PULSE_CLIENTCONFIG"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << config.toStdString();
        EXPECT_TRUE(file.readAll().contains("autospawn = no"));
        address = first.serverAddress();
    }
    EXPECT_EQ(qgetenv("PULSE_SERVER"), before);
    // Dropping the five characters of "unix:" leaves the path of the socket.
    EXPECT_FALSE(QFile::exists(address.mid(5))) << "its folder is gone";
}

} // namespace
