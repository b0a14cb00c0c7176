// The output played through a real PulseAudio server with null sinks, heard through the sinks'
// monitors: levels, the equalizer, the volume, pausing, device switches and a lost server.

#include "Velumora/Audio/AudioDevices.h"
#include "Velumora/Audio/AudioOutput.h"

#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <iostream>
#include <numbers>

namespace {

// The tests play a generated sine into the null sinks of a private sound server and judge the
// result by what a sink's monitor recorded, or by the output's render clock and queue count. The
// fixture starts a server with two sinks before it creates the output. The usual path is to
// prepare and schedule buffers, play, wait until the render clock has advanced, and only then
// record, so that start-up silence stays out of the measurement. The two server-loss tests own
// their servers, because they destroy one while the output is still alive. Waits that poll for a
// condition give up after this limit.
constexpr int timeoutMs = 15000;
// The sine, the prepared format and the conversion from seconds to frames share this rate. The
// literal 4410 below is a tenth of a second only at this value.
constexpr double rate = 44100;

// A sine in stereo buffers, continuing from buffer to buffer.
class Sine {
public:
    Sine(double frequency, double amplitude) : m_frequency(frequency), m_amplitude(amplitude) {}

    // The phase comes from the absolute frame number, so a buffer starts where the last one ended.
    // Starting again at zero would click at the seams: 441 frames of 440 Hz are 4.4 periods, which
    // ends in mid-wave.
    PCMBufferRef next(quint32 frames)
    {
        auto buffer = PCMBuffer::make(*AudioFormat::pcm(rate, 2), frames);
        for (quint32 i = 0; i < frames; ++i) {
            const auto value = float(m_amplitude * std::sin(2 * std::numbers::pi * m_frequency * double(m_position + i) / rate));
            buffer->floatChannelData(0)[i] = value;
            buffer->floatChannelData(1)[i] = value;
        }
        buffer->setFrameLength(frames);
        m_position += frames;
        return buffer;
    }

private:
    double m_frequency;
    double m_amplitude;
    qint64 m_position = 0;
};

// A lost server is retried every 200 ms, which lets the loss tests see several attempts within a
// second.
AudioGraph::Options quickOptions()
{
    AudioGraph::Options options;
    options.reconnectInterval = std::chrono::milliseconds(200);
    return options;
}

// The level of 10 ms windows of a recording, in order.
QList<double> windowLevels(const WavAudio &audio)
{
    QList<double> levels;
    // At 44100 Hz a window is 441 frames. A remainder shorter than a window at the end is left
    // out, so its level cannot be mistaken for a drop.
    const qsizetype window = audio.sampleRate / 100;
    for (qsizetype start = 0; start + window <= audio.frames(); start += window) {
        double sum = 0;
        for (qsizetype frame = start; frame < start + window; ++frame)
            for (int c = 0; c < audio.channels; ++c)
                sum += double(audio.samples[frame * audio.channels + c]) * audio.samples[frame * audio.channels + c];
        // The root mean square over both channels together: a steady sine of amplitude 0.5 gives
        // about 0.354 in each window.
        levels.append(std::sqrt(sum / double(window * audio.channels)));
    }
    return levels;
}

class AudioOutputPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(PulseServer::programs());
        const auto started = pulse.start();
        // A failure here returns before the output exists, and the test body is then not run, so
        // the tests can use the pointer unchecked.
        ASSERT_TRUE(started) << started.error();
        output = std::make_unique<AudioOutput>(quickOptions());
    }

    // Prepares for stereo at 44.1 kHz and queues that many seconds of the sine.
    void queue(Sine &sine, double seconds)
    {
        const auto prepared = output->prepare(*AudioFormat::pcm(rate, 2));
        ASSERT_TRUE(prepared) << prepared.error().message.toStdString();
        // Buffers of 0.1 s are added until the total reaches the request. Rounding in the sum can
        // add one more, so the queue holds at least the seconds asked for.
        for (double queued = 0; queued < seconds; queued += 0.1)
            output->schedule(sine.next(4410));
    }

    // Runs events until the player has been heard for that long (the server's clock).
    bool heardFor(double seconds)
    {
        return PeerTools::waitFor(
            [&] {
                // There may be no render time yet, which counts as not heard. Otherwise frames are
                // compared: 0.3 s is 13230 frames.
                const auto render = output->graph().lastRenderTime();
                return render && render->sampleTime >= qint64(seconds * rate);
            },
            timeoutMs);
    }

    // The level of the sine as heard on a sink, over half a second, once playing has settled.
    double heardLevel(const QString &sink)
    {
        const auto heard = pulse.record(sink, 500);
        EXPECT_TRUE(heard) << heard.error();
        // A failed recording has already failed the test above. The -1 lies outside the range of
        // real levels, so it cannot pass as a measured tone either.
        return heard ? heard->rms() : -1;
    }

    // Declared before the output, so it is destroyed after it: the output is taken down while its
    // server still runs.
    PulseServer pulse{{PulseServer::Sink(QStringLiteral("speakers")), PulseServer::Sink(QStringLiteral("desk"))}};
    std::unique_ptr<AudioOutput> output;
};

TEST_F(AudioOutputPeerTest, ASineComesOutAtItsLevel)
{
    Sine sine(1000, 0.5);
    queue(sine, 3);
    output->play();
    ASSERT_TRUE(heardFor(0.3));
    const auto heard = pulse.record(QStringLiteral("speakers"), 500);
    ASSERT_TRUE(heard) << heard.error();
    // The root mean square of a sine is its amplitude divided by √2, here 0.354.
    EXPECT_NEAR(heard->rms(), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(heard->toneFrequency(0), 1000, 10);
    EXPECT_NEAR(heard->rms(0), heard->rms(1), 0.01);
}

TEST_F(AudioOutputPeerTest, TheSoundComesWithoutAGapBetweenTheServersRequests)
{
    // The server asks for more only when half the buffer has played: the answer still comes in time.
    Sine sine(1000, 0.5);
    // Five seconds outlast the 0.3 s of settling and the three seconds recorded, so a quiet
    // stretch cannot come from the queue running dry.
    queue(sine, 5);
    output->play();
    ASSERT_TRUE(heardFor(0.3));
    const auto heard = pulse.record(QStringLiteral("speakers"), 3000);
    ASSERT_TRUE(heard) << heard.error();
    const QList<double> levels = windowLevels(*heard);
    // Three seconds make 300 windows. A much shorter recording would let the gap check pass on too
    // little sound.
    ASSERT_GE(levels.size(), 250);
    int longestQuiet = 0, quiet = 0;
    for (const double level : levels) {
        // A window is quiet below half the expected level, about 0.177. The count grows over
        // neighbouring quiet windows and returns to zero at a loud one, so a single quiet window
        // is tolerated but 20 ms in a row is not.
        quiet = level < 0.5 / std::sqrt(2.0) / 2 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LE(longestQuiet, 1) << "a gap of " << longestQuiet * 10 << " ms in three seconds of a steady tone";
}

TEST_F(AudioOutputPeerTest, TheEqualizerRaisesItsBandByItsGain)
{
    struct Run {
        std::optional<QList<float>> gains;
        double level = 0;
    };
    Run flat{std::nullopt};
    // Only the sixth gain is raised, and the 1000 Hz tone is what should show it.
    Run raised{QList<float>{0, 0, 0, 0, 0, 12, 0, 0, 0, 0}};
    for (Run *run : {&flat, &raised}) {
        // Drops what is left of the previous run, so the recording hears only audio queued under
        // the new gains.
        output->reset();
        output->setEqualizer(run->gains);
        // The low amplitude leaves headroom: 12 dB is a factor of about 4, which takes 0.1 to 0.4,
        // still below full scale.
        Sine sine(1000, 0.1);
        queue(sine, 3);
        output->play();
        ASSERT_TRUE(heardFor(0.3));
        run->level = heardLevel(QStringLiteral("speakers"));
    }
    // The flat level should be near 0.071. Without sound here the ratio below would mean nothing.
    ASSERT_GT(flat.level, 0.05);
    EXPECT_NEAR(20 * std::log10(raised.level / flat.level), 12.0, 1.5);
}

TEST_F(AudioOutputPeerTest, TheVolumeIsTheProductOfVolumeAndFade)
{
    struct Case {
        float volume;
        float fade;
    };
    // A zero on either side must silence the output by itself, and two halves must give a quarter:
    // 0.354 × 0.25 is about 0.088.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{0.5F, 0.5F}}) {
        output->reset();
        output->setUserVolume(c.volume);
        output->setFadeFactor(c.fade);
        Sine sine(1000, 0.5);
        queue(sine, 3);
        output->play();
        ASSERT_TRUE(heardFor(0.3));
        const double level = heardLevel(QStringLiteral("speakers"));
        const double expected = 0.5 / std::sqrt(2.0) * c.volume * c.fade;
        // The comparison with zero is exact because a factor of zero makes the product exactly
        // zero.
        if (expected == 0)
            EXPECT_LT(level, 1e-4) << "silent at " << c.volume << " × " << c.fade;
        else
            EXPECT_NEAR(level, expected, 0.01) << c.volume << " × " << c.fade;
    }
}

TEST_F(AudioOutputPeerTest, PausingStopsTheClockAndPlayingGoesOn)
{
    Sine sine(1000, 0.5);
    queue(sine, 3);
    output->play();
    ASSERT_TRUE(heardFor(0.3));
    output->pause();
    // Once paused, the clock and the queue hold still, and the sink hears nothing.
    ASSERT_TRUE(PeerTools::waitFor([&] { return pulse.record(QStringLiteral("speakers"), 100)->rms() < 1e-3; }, timeoutMs));
    const auto held = output->graph().lastRenderTime();
    const double queued = output->queuedSeconds();
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->hostTime) << "a paused clock is not moved on by the time since";
    // Real time passes here, so a clock or queue that followed the wall clock would differ in the
    // comparisons below.
    QTest::qWait(400);
    EXPECT_EQ(output->graph().lastRenderTime(), held);
    EXPECT_EQ(output->queuedSeconds(), queued);
    EXPECT_LT(heardLevel(QStringLiteral("speakers")), 1e-3);

    output->play();
    // The position must pass the held one by 0.1 s, which shows the clock running again before the
    // level is measured.
    ASSERT_TRUE(PeerTools::waitFor([&] { return output->graph().lastRenderTime()->sampleTime > held->sampleTime + 4410; }, timeoutMs));
    EXPECT_NEAR(heardLevel(QStringLiteral("speakers")), 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(AudioOutputPeerTest, QueuedAudioIsCountedUntilItIsHeard)
{
    const auto format = *AudioFormat::pcm(rate, 2);
    ASSERT_TRUE(output->prepare(format));
    Sine sine(1000, 0.5);
    output->schedule(sine.next(4410));
    EXPECT_NEAR(output->queuedSeconds(), 0.1, 1e-9);
    // Preparing again for the same format keeps the queue; another rate drops it.
    ASSERT_TRUE(output->prepare(format));
    EXPECT_NEAR(output->queuedSeconds(), 0.1, 1e-9);
    // The format differs only in its rate, and that alone must empty the count.
    ASSERT_TRUE(output->prepare(*AudioFormat::pcm(48000, 2)));
    EXPECT_EQ(output->queuedSeconds(), 0.0);

    ASSERT_TRUE(output->prepare(format));
    for (int i = 0; i < 5; ++i)
        output->schedule(sine.next(4410));
    EXPECT_NEAR(output->queuedSeconds(), 0.5, 1e-9);
    output->play();
    EXPECT_TRUE(PeerTools::waitFor([&] { return output->queuedSeconds() == 0; }, timeoutMs)) << output->queuedSeconds();
    // A reset while playing: what was dropped is never counted down.
    for (int i = 0; i < 5; ++i)
        output->schedule(sine.next(4410));
    // Five buffers are dropped in mid-play. If their completions were still subtracted, the single
    // buffer queued next would not stay at 0.1 s.
    output->reset();
    output->schedule(sine.next(4410));
    // Leaves time for late completions of the dropped buffers to arrive before the count is read.
    QTest::qWait(300);
    EXPECT_NEAR(output->queuedSeconds(), 0.1, 1e-9) << "the player is stopped: the new buffer waits";
    output->play();
    EXPECT_TRUE(PeerTools::waitFor([&] { return output->queuedSeconds() == 0; }, timeoutMs));
}

TEST_F(AudioOutputPeerTest, SwitchingTheDeviceWhilePlayingMovesTheSoundWithoutALongGap)
{
    const auto speakersRecording = pulse.startRecording(QStringLiteral("speakers"));
    const auto deskRecording = pulse.startRecording(QStringLiteral("desk"));
    ASSERT_TRUE(speakersRecording && deskRecording);
    auto &speakers = **speakersRecording;
    auto &desk = **deskRecording;
    ASSERT_TRUE(speakers.waitForMilliseconds(200, timeoutMs) && desk.waitForMilliseconds(200, timeoutMs));
    // Where each recording began, on one clock: read both lengths at once.
    QElapsedTimer clock;
    clock.start();
    // The result is negative, as the recording began before the clock: 250 ms recorded at time 0
    // puts the start at -250.
    const qint64 speakersStart = clock.elapsed() - speakers.recordedMilliseconds();
    const qint64 deskStart = clock.elapsed() - desk.recordedMilliseconds();

    Sine sine(1000, 0.5);
    queue(sine, 5);
    output->play();
    ASSERT_TRUE(heardFor(1.0));
    const auto deskDevice = [] {
        for (const auto &device : AudioDevices::outputs())
            if (device.id == QStringLiteral("desk"))
                return std::optional<OutputDevice>(device);
        return std::optional<OutputDevice>();
    }();
    ASSERT_TRUE(deskDevice);
    // The sine is still playing here, with about four of its five seconds queued.
    output->setDevice(deskDevice);
    EXPECT_EQ(output->graph().currentDevice(), deskDevice->deviceID);
    EXPECT_TRUE(output->graph().isPlaying());
    // A second more of both recordings.
    ASSERT_TRUE(desk.waitForMilliseconds(desk.recordedMilliseconds() + 1000, timeoutMs));
    const auto before = speakers.stop();
    const auto after = desk.stop();
    ASSERT_TRUE(before && after);

    const QList<double> onSpeakers = windowLevels(*before);
    const QList<double> onDesk = windowLevels(*after);
    const auto loud = [](double level) { return level > 0.1; };
    // The search runs from the end. base() points one past the loud window found, so subtracting
    // one gives its index, and when no window is loud the result is -1.
    const qsizetype lastOnSpeakers = std::distance(onSpeakers.cbegin(), std::find_if(onSpeakers.crbegin(), onSpeakers.crend(), loud).base()) - 1;
    const qsizetype firstOnDesk = std::find_if(onDesk.cbegin(), onDesk.cend(), loud) - onDesk.cbegin();
    ASSERT_GE(lastOnSpeakers, 0) << "nothing was heard on the first device";
    ASSERT_LT(firstOnDesk, onDesk.size()) << "nothing was heard on the second device";
    // Once moved, the sound stays on the second device.
    for (qsizetype i = firstOnDesk; i < onDesk.size(); ++i)
        ASSERT_TRUE(loud(onDesk[i])) << "a drop on the second device at " << i * 10 << " ms";
    // From the end of the last loud window on the speakers to the start of the first on the desk,
    // on the shared clock. With starts at -200 and -210 and windows 130 and 135, that is 1140 -
    // 1110 = 30 ms. Overlapping sound gives a negative value.
    const qint64 silence = (deskStart + firstOnDesk * 10) - (speakersStart + (lastOnSpeakers + 1) * 10);
    EXPECT_LT(silence, 200) << "ms without sound";
    std::cout << "[ switch  ] " << silence << " ms without sound\n";
}

TEST_F(AudioOutputPeerTest, ADeviceChosenWhileStoppedIsUsedAtTheStart)
{
    const auto devices = AudioDevices::outputs();
    ASSERT_EQ(devices.size(), 2);
    // The choice is made before any format is prepared, so it has to be kept until playback
    // starts.
    output->setDevice(devices[1]);
    Sine sine(1000, 0.5);
    queue(sine, 3);
    output->play();
    ASSERT_TRUE(heardFor(0.3));
    EXPECT_EQ(output->graph().currentDevice(), devices[1].deviceID);
    EXPECT_GT(heardLevel(QStringLiteral("desk")), 0.3);
}

TEST_F(AudioOutputPeerTest, AChosenDeviceThatIsGonePlaysOnTheDefault)
{
    // No sink of the server has this id, so the lookup must fall back to the default device.
    output->setDevice(OutputDevice{QStringLiteral("unplugged"), QStringLiteral("Gone"), 77, std::nullopt, false, false});
    Sine sine(1000, 0.5);
    queue(sine, 3);
    output->play();
    ASSERT_TRUE(heardFor(0.3));
    EXPECT_EQ(output->graph().currentDevice(), AudioDevices::defaultOutputID());
    EXPECT_GT(heardLevel(QStringLiteral("speakers")), 0.3);
}

TEST_F(AudioOutputPeerTest, AnOutputDestroyedWhilePlayingStopsItsClockFirst)
{
    // The clock ticks every millisecond on the sound server's loop, reading the queue; the loop
    // must be gone before the queue is.
    output.reset();
    for (int i = 0; i < 30; ++i) {
        AudioGraph::Options options = quickOptions();
        options.clockInterval = std::chrono::milliseconds(1);
        auto playing = std::make_unique<AudioOutput>(options);
        ASSERT_TRUE(playing->prepare(*AudioFormat::pcm(rate, 2)));
        Sine sine(440, 0.1);
        // These 20 buffers hold 0.2 s, far more than the few milliseconds waited, so the queue is
        // still filled at destruction.
        for (int b = 0; b < 20; ++b)
            playing->schedule(sine.next(441));
        playing->play();
        // Waits of 0 to 6 ms move the destruction to different moments of starting and playing.
        QTest::qWait(i % 7);
        playing.reset();
    }
}

TEST(AudioOutputServerLoss, PlaybackResumesOnAServerThatComesBackButNotAfterStop)
{
    VELUMORA_SKIP_WITHOUT(PulseServer::programs());
    for (const bool stopFirst : {false, true}) {
        auto first = std::make_unique<PulseServer>(QList<PulseServer::Sink>{PulseServer::Sink(QStringLiteral("one"))});
        ASSERT_TRUE(first->start());
        AudioOutput output(quickOptions());
        ASSERT_TRUE(output.prepare(*AudioFormat::pcm(rate, 2)));
        Sine sine(1000, 0.5);
        // Ten seconds of sound, so plenty is left to play after the server has been replaced.
        for (int i = 0; i < 100; ++i)
            output.schedule(sine.next(4410));
        output.play();
        ASSERT_TRUE(PeerTools::waitFor([&] { return output.queuedSeconds() < 9.5; }, timeoutMs));
        if (stopFirst)
            output.stop();
        first.reset();
        // The new sink has another name, so sound recorded from it can only have come through the
        // second server.
        PulseServer second({PulseServer::Sink(QStringLiteral("two"))});
        ASSERT_TRUE(second.start());
        if (stopFirst) {
            // Long enough for about five reconnect intervals, in each of which a stopped output
            // could wrongly start again.
            QTest::qWait(1000);
            EXPECT_FALSE(output.graph().isRunning()) << "a stopped output stays stopped";
            continue;
        }
        ASSERT_TRUE(PeerTools::waitFor([&] { return output.graph().isRunning() && output.graph().isPlaying(); }, timeoutMs))
            << "not restarted";
        const auto heard = second.record(QStringLiteral("two"), 300);
        ASSERT_TRUE(heard) << heard.error();
        EXPECT_GT(heard->rms(), 0.3);
    }
}

} // namespace

namespace {

TEST(AudioOutputServerLoss, AStopDuringTheRestartAfterALossLeavesTheGraphStopped)
{
    VELUMORA_SKIP_WITHOUT(PulseServer::programs());
    auto first = std::make_unique<PulseServer>(QList<PulseServer::Sink>{PulseServer::Sink(QStringLiteral("one"))});
    ASSERT_TRUE(first->start());

    // The restart has found the output active and is about to start the graph when the listener
    // stops: the stop runs on its own thread and, unless it has to wait, is over before the start.
    std::atomic<bool> armed{false};
    std::atomic<bool> stopDone{false};
    std::unique_ptr<std::thread> stopper;
    // The hook must be in the options before the output is constructed, so it reaches the output
    // through this pointer, set right afterwards.
    AudioOutput *target = nullptr;
    AudioGraph::Options options = quickOptions();
    options.willStart = [&] {
        // The first start also comes through this hook and passes while unarmed. The exchange
        // disarms it, so only one restart launches the thread.
        if (!armed.exchange(false))
            return;
        stopper = std::make_unique<std::thread>([&] {
            target->stop();
            stopDone = true;
        });
        // The wait ends after 200 ms at the latest. If stop() has to wait for the restart to
        // finish, waiting for it here without a limit would deadlock.
        for (int i = 0; i < 40 && !stopDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    AudioOutput output(options);
    target = &output;
    ASSERT_TRUE(output.prepare(*AudioFormat::pcm(rate, 2)));
    Sine sine(1000, 0.5);
    for (int i = 0; i < 20; ++i)
        output.schedule(sine.next(4410));
    output.play();
    ASSERT_TRUE(PeerTools::waitFor([&] { return output.queuedSeconds() < 1.9; }, timeoutMs));

    first.reset();
    // The hook is armed only once the graph is down, so that the next start it meets is the
    // restart.
    ASSERT_TRUE(PeerTools::waitFor([&] { return !output.graph().isRunning(); }, timeoutMs)) << "the loss not seen";
    armed = true;
    PulseServer second({PulseServer::Sink(QStringLiteral("two"))});
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(PeerTools::waitFor([&] { return stopDone.load(); }, timeoutMs)) << "no restart came";
    // The flag is set after stop() returns, so this join is short. A thread still joinable when
    // its object is destroyed would end the program.
    stopper->join();
    QTest::qWait(500); // later restarts find the output inactive
    EXPECT_FALSE(output.isActive());
    EXPECT_FALSE(output.graph().isRunning()) << "the restart's start came after the stop";
}

} // namespace
