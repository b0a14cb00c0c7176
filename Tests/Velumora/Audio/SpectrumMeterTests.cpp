// The meter's ring, heard position, re-anchoring and recent audio, on a fake player clock.

#include "Velumora/Audio/SpectrumMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class FakePlayer : public PlayerClock {
public:
    std::optional<RenderTime> render;
    double rate = 44100;
    double latency = 0;

    [[nodiscard]] std::optional<RenderTime> lastRenderTime() const override { return render; }
    [[nodiscard]] double outputSampleRate() const override { return rate; }
    [[nodiscard]] double presentationLatency() const override { return latency; }

    void hear(qint64 sample) { render = RenderTime{sample, std::nullopt}; }
};

// The ring keeps 16-bit samples, so a sample can tell its absolute position only up to a whole
// number of 65535 (its 65535 levels from −1 to 1).
constexpr qint64 stampCycle = 65535;

qint64 wrapped(qint64 position)
{
    return position % stampCycle;
}

// The position (wrapped) that a counting sample stands for.
qint64 stamp(float sample)
{
    return std::lround(sample * 32767) + 32767;
}

// A mono buffer whose samples tell their own absolute positions (wrapped), from a start.
PCMBufferRef counting(qint64 start, quint32 frames, double rate = 44100)
{
    auto buffer = PCMBuffer::make(*AudioFormat::pcm(rate, 1), frames);
    for (quint32 i = 0; i < frames; ++i)
        buffer->floatChannelData(0)[i] = float(wrapped(start + i) - 32767) / 32767;
    buffer->setFrameLength(frames);
    return buffer;
}

PCMBufferRef tone(double frequency, quint32 frames, double rate = 44100, qint64 start = 0)
{
    auto buffer = PCMBuffer::make(*AudioFormat::pcm(rate, 2), frames);
    for (quint32 i = 0; i < frames; ++i) {
        const auto value = float(std::sin(2 * std::numbers::pi * frequency * double(start + i) / rate));
        buffer->floatChannelData(0)[i] = value;
        buffer->floatChannelData(1)[i] = value;
    }
    buffer->setFrameLength(frames);
    return buffer;
}

class SpectrumMeterTest : public testing::Test {
protected:
    void SetUp() override { meter.setPlayer(player); }

    // The position of the newest sample recent audio answers, found from the counting samples.
    qint64 recentEnd()
    {
        const auto audio = meter.recentAudio(0.01, 0);
        return audio && !audio->samples.isEmpty() ? stamp(audio->samples.last()) + 1 : -1;
    }

    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    SpectrumMeter meter;
};

TEST_F(SpectrumMeterTest, AFreshMeterShowsNothing)
{
    EXPECT_EQ(meter.levels(1.0), QList<float>(SpectrumMeter::bandCount, 0.0F));
    EXPECT_FALSE(meter.recentAudio(12, 6));
}

TEST_F(SpectrumMeterTest, WritingMixesToMonoAndAnswersTheEndAndGeneration)
{
    auto stereo = PCMBuffer::make(*AudioFormat::pcm(48000, 2), 100);
    for (quint32 i = 0; i < 100; ++i) {
        stereo->floatChannelData(0)[i] = 1.0F;
        stereo->floatChannelData(1)[i] = 0.0F;
    }
    stereo->setFrameLength(100);
    EXPECT_EQ(meter.write(*stereo), (SpectrumMeter::Position{100, 0}));
    auto interleaved = PCMBuffer::make(*AudioFormat::pcm(48000, 2, true), 10);
    for (quint32 i = 0; i < 10; ++i) {
        interleaved->floatChannelData(0)[2 * i] = 0.25F;
        interleaved->floatChannelData(0)[2 * i + 1] = 0.75F;
    }
    interleaved->setFrameLength(10);
    EXPECT_EQ(meter.write(*interleaved), (SpectrumMeter::Position{110, 0}));
    // An empty buffer changes nothing but the rate.
    EXPECT_EQ(meter.write(*PCMBuffer::make(*AudioFormat::pcm(48000, 2), 10)), (SpectrumMeter::Position{110, 0}));

    player.reset(); // nothing heard: recent audio ends at the last written sample
    const auto audio = meter.recentAudio(1, 0);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sampleRate, 48000);
    ASSERT_EQ(audio->samples.size(), 110);
    constexpr float step = 1.0F / 32767;
    EXPECT_NEAR(audio->samples[0], 0.5F, step / 2);
    EXPECT_NEAR(audio->samples[99], 0.5F, step / 2);
    EXPECT_NEAR(audio->samples[100], 0.5F, step / 2);

    meter.restart();
    EXPECT_EQ(meter.write(*counting(0, 5)), (SpectrumMeter::Position{5, 1}));
}

// The ring holds 16-bit samples: each comes back within half a step of 1/32767, and what lies
// beyond full scale comes back at full scale.
TEST_F(SpectrumMeterTest, SamplesComeBackAtSixteenBitsWithinFullScale)
{
    const float written[] = {-2.0F, -1.0F, -0.3F, -1e-6F, 0.0F, 1e-5F, 0.3F, 0.999F, 1.0F, 1.5F};
    const float expected[] = {-1.0F, -1.0F, -0.3F, 0.0F, 0.0F, 1e-5F, 0.3F, 0.999F, 1.0F, 1.0F};
    auto buffer = PCMBuffer::make(*AudioFormat::pcm(44100, 1), std::size(written));
    std::copy(std::begin(written), std::end(written), buffer->floatChannelData(0));
    buffer->setFrameLength(std::size(written));
    (void)meter.write(*buffer);
    player.reset();
    const auto audio = meter.recentAudio(1, 0);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->samples.size(), qsizetype(std::size(written)));
    for (std::size_t i = 0; i < std::size(written); ++i)
        EXPECT_NEAR(audio->samples[qsizetype(i)], expected[i], 0.5F / 32767) << "written " << written[i];
}

TEST_F(SpectrumMeterTest, WritingPastTheRingWrapsToItsStart)
{
    const qint64 ringSize = SpectrumMeter::ringSizeFor(44100);
    const qint64 total = ringSize + 10;
    for (qint64 at = 0; at < total; at += 65536)
        (void)meter.write(*counting(at, quint32(std::min<qint64>(65536, total - at))));
    player.reset();
    const auto audio = meter.recentAudio(1000, 0);
    ASSERT_TRUE(audio);
    // Never more than the ring, the oldest ten overwritten by the newest.
    ASSERT_EQ(audio->samples.size(), ringSize);
    EXPECT_EQ(stamp(audio->samples.first()), wrapped(10));
    EXPECT_EQ(stamp(audio->samples.last()), wrapped(total - 1));
}

TEST_F(SpectrumMeterTest, TheRingHoldsItsSecondsAtEveryRate)
{
    // Recognition's 12 s behind the heard sample with the engine's 10 s read ahead, at every rate.
    for (const double rate : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        EXPECT_GE(double(SpectrumMeter::ringSizeFor(rate)), 22 * rate) << rate;
    EXPECT_EQ(SpectrumMeter::ringSizeFor(0), SpectrumMeter::ringSizeFor(8000));
    EXPECT_EQ(SpectrumMeter::ringSizeFor(1e9), SpectrumMeter::ringSizeFor(384000));
}

TEST_F(SpectrumMeterTest, ARateChangeKeepsTheNewestSamplesInOrderAndNoneItNeverHeld)
{
    // 30 s at 44.1 kHz fill the ring; a 96 kHz stream after them grows it. What comes back is
    // what was written, in order: the 44.1 kHz ring's worth and the new samples, never the
    // grown ring's empty start.
    const qint64 before = 30 * 44100;
    for (qint64 at = 0; at < before; at += 65536)
        (void)meter.write(*counting(at, quint32(std::min<qint64>(65536, before - at)), 44100));
    (void)meter.write(*counting(before, 1000, 96000));
    player.reset();
    auto audio = meter.recentAudio(1000, 0);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->samples.size(), SpectrumMeter::ringSizeFor(44100) + 1000);
    EXPECT_EQ(audio->sampleRate, 96000);
    EXPECT_EQ(stamp(audio->samples.last()), wrapped(before + 999));
    for (qsizetype i = 1; i < audio->samples.size(); ++i)
        ASSERT_EQ(stamp(audio->samples[i]), wrapped(stamp(audio->samples[i - 1]) + 1)) << "at " << i;

    // Back to 44.1 kHz the ring shrinks to its newest samples, still in order.
    (void)meter.write(*counting(before + 1000, 500, 44100));
    audio = meter.recentAudio(1000, 0);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->samples.size(), SpectrumMeter::ringSizeFor(44100));
    EXPECT_EQ(stamp(audio->samples.last()), wrapped(before + 1499));
    for (qsizetype i = 1; i < audio->samples.size(); ++i)
        ASSERT_EQ(stamp(audio->samples[i]), wrapped(stamp(audio->samples[i - 1]) + 1)) << "at " << i;
}

TEST_F(SpectrumMeterTest, TheHeardPositionMovesOnFromTheRenderAndBackByTheLatency)
{
    (void)meter.write(*counting(0, 44100));
    player->hear(20000);
    EXPECT_EQ(recentEnd(), 20000);

    SpectrumMeter other; // a fresh latency cache
    other.setPlayer(player);
    (void)other.write(*counting(0, 44100));
    player->latency = 0.1;
    const auto audio = other.recentAudio(0.01, 0);
    ASSERT_TRUE(audio);
    EXPECT_EQ(stamp(audio->samples.last()) + 1, 20000 - 4410);

    // A render long ago moves the position on by at most 0.05 s.
    player->latency = 0;
    SpectrumMeter third;
    third.setPlayer(player);
    (void)third.write(*counting(0, 44100));
    player->render = PlayerClock::RenderTime{20000, PlayerClock::hostTimeNow() - qint64(2e9)};
    const auto moved = third.recentAudio(0.01, 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(stamp(moved->samples.last()) + 1, 20000 + 2205);
}

TEST_F(SpectrumMeterTest, PlayedBuffersReanchorOnlyBeyondTheTolerance)
{
    struct Case {
        const char *name;
        qint64 heard;
        qint64 end;
        bool stale;
        qint64 expectedEnd; // of recent audio afterwards
    };
    const Case cases[] = {
        {"3000 samples apart: moved to match", 10000, 13000, false, 13000},
        {"2000 samples apart: left", 10000, 12000, false, 10000},
        {"3000 behind: moved back", 10000, 7000, false, 7000},
        {"from before a reset: ignored", 10000, 13000, true, 10000},
    };
    for (const Case &c : cases) {
        SpectrumMeter fresh;
        fresh.setPlayer(player);
        SpectrumMeter::Position position = fresh.write(*counting(0, 44100));
        if (c.stale) {
            fresh.restart();
            (void)fresh.write(*counting(0, 44100));
        }
        player->hear(c.heard);
        position.end = c.end;
        fresh.played(position);
        const auto audio = fresh.recentAudio(0.01, 0);
        ASSERT_TRUE(audio) << c.name;
        EXPECT_EQ(stamp(audio->samples.last()) + 1, c.expectedEnd) << c.name;
    }
}

TEST_F(SpectrumMeterTest, RecentAudioIsBoundedByWhatIsThereAndWhatIsAsked)
{
    struct Case {
        double writtenSeconds;
        std::optional<double> answeredSeconds;
    };
    for (const Case c : {Case{5, std::nullopt}, Case{8, 8.0}, Case{30, 12.0}}) {
        SpectrumMeter fresh;
        const auto frames = qint64(c.writtenSeconds * 44100);
        for (qint64 at = 0; at < frames; at += 44100)
            (void)fresh.write(*counting(at, quint32(std::min<qint64>(44100, frames - at))));
        const auto audio = fresh.recentAudio(12, 6);
        ASSERT_EQ(audio.has_value(), c.answeredSeconds.has_value()) << c.writtenSeconds;
        if (audio) {
            EXPECT_EQ(audio->samples.size(), qsizetype(*c.answeredSeconds * 44100));
            EXPECT_EQ(stamp(audio->samples.last()), wrapped(frames - 1));
        }
    }
}

TEST_F(SpectrumMeterTest, RecentAudioNeverReturnsSamplesThatNewerOnesOverwrote)
{
    // 60 s written, 10 s of it queued past the sample being heard: of the 40 s asked for, only
    // what the ring still holds behind the heard sample comes back, and all of it in order.
    const qint64 rate = 44100;
    const qint64 written = 60 * rate;
    for (qint64 at = 0; at < written; at += 65536)
        (void)meter.write(*counting(at, quint32(std::min<qint64>(65536, written - at))));
    const qint64 heard = written - 10 * rate;
    player->hear(heard);
    const auto audio = meter.recentAudio(40, 6);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->samples.size(), SpectrumMeter::ringSizeFor(rate) - (written - heard));
    EXPECT_EQ(stamp(audio->samples.last()), wrapped(heard - 1));
    for (qsizetype i = 1; i < audio->samples.size(); ++i) {
        ASSERT_EQ(stamp(audio->samples[i]), wrapped(stamp(audio->samples[i - 1]) + 1)) << "at " << i;
    }
}

TEST_F(SpectrumMeterTest, LevelsShowTheHeardToneAndShareOneAnalysisPerFrame)
{
    for (int second = 0; second < 2; ++second)
        (void)meter.write(*tone(1000, 44100, 44100, qint64(second) * 44100));
    const int band = int(std::floor(SpectrumMeter::bandCount * std::log(1000.0 / 40) / std::log(16000.0 / 40)));

    // A fake clock of 60 frames a second while the heard position moves on.
    double time = 100;
    QList<float> levels;
    for (int frame = 0; frame < 40; ++frame, time += 1.0 / 60) {
        player->hear(4096 + frame * 735);
        levels = meter.levels(time);
    }
    EXPECT_GT(levels[band], 0.95F);
    EXPECT_LT(levels[0], 0.2F);
    EXPECT_LT(levels[SpectrumMeter::bandCount - 1], 0.2F);

    // 3 ms later: the same frame, the same answer, even though the position moved.
    player->hear(60000);
    EXPECT_EQ(meter.levels(time - 1.0 / 60 + 0.003), levels);

    // Half a second later, with nothing heard: the decay of a quarter second at most.
    player->render.reset();
    const auto decayed = meter.levels(time + 0.5);
    EXPECT_NEAR(decayed[band], levels[band] * std::pow(0.82F, 5.0F), 1e-4);
}

TEST_F(SpectrumMeterTest, LevelsDecayToZeroWhenPlaybackStops)
{
    (void)meter.write(*tone(1000, 44100));
    player->hear(30000);
    double time = 10;
    (void)meter.levels(time);
    player->render.reset();
    QList<float> levels;
    for (int frame = 0; frame < 200; ++frame)
        levels = meter.levels(time += 0.05);
    EXPECT_EQ(levels, QList<float>(SpectrumMeter::bandCount, 0.0F));
}

TEST_F(SpectrumMeterTest, ResetKeepsTheRingButRestartsPositions)
{
    (void)meter.write(*counting(0, 1000));
    meter.restart();
    player.reset();
    // Nothing written since: no rate was lost, but the end is 0 and nothing comes back.
    const auto audio = meter.recentAudio(1, 0);
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio->samples.isEmpty());
}

} // namespace
