// What the recognition self test keeps of what it heard: a mono window of the last 12 seconds,
// started afresh when the rate changes.

#include "Velumora/App/SelfTests/RecognitionSamples.h"

#include "Platform/AudioFormat.h"

#include <gtest/gtest.h>

namespace {

// A buffer of `seconds` at the rate whose left channel counts up from `first` and whose right
// channel is the left one's negative plus one.
PCMBufferRef stereo(double rate, double seconds, float first = 0)
{
    const auto frames = quint32(rate * seconds);
    PCMBufferRef buffer = PCMBuffer::make(*AudioFormat::pcm(rate, 2), frames);
    buffer->setFrameLength(frames);
    for (quint32 frame = 0; frame < frames; ++frame) {
        buffer->floatChannelData(0)[frame] = first + float(frame);
        buffer->floatChannelData(1)[frame] = 1 - (first + float(frame));
    }
    return buffer;
}

TEST(RecognitionSamples, StereoIsMixedToTheMeanOfItsChannels)
{
    RecognitionSamples samples;
    samples.append(stereo(100, 1));
    const RecognitionSamples::Heard heard = samples.heard();
    ASSERT_EQ(heard.window.size(), 100);
    EXPECT_TRUE(std::all_of(heard.window.begin(), heard.window.end(), [](float v) { return v == 0.5F; }));
    EXPECT_EQ(heard.sampleRate, 100);
    EXPECT_DOUBLE_EQ(heard.decodedSeconds, 1);
    EXPECT_FALSE(heard.isEnough()) << "one second is less than six";
}

TEST(RecognitionSamples, OnlyTheLastTwelveSecondsAreKept)
{
    RecognitionSamples samples;
    // A long listen, one second at a time: the window never holds more than twelve.
    for (int second = 0; second < 40; ++second) {
        PCMBufferRef buffer = PCMBuffer::make(*AudioFormat::pcm(1000, 1), 1000);
        buffer->setFrameLength(1000);
        std::fill_n(buffer->floatChannelData(0), 1000, float(second));
        samples.append(buffer);
        EXPECT_LE(samples.heard().window.size(), 12000) << second;
    }
    const RecognitionSamples::Heard heard = samples.heard();
    ASSERT_EQ(heard.window.size(), 12000);
    EXPECT_EQ(heard.window.first(), 28.0F) << "the oldest kept second";
    EXPECT_EQ(heard.window.last(), 39.0F);
    EXPECT_DOUBLE_EQ(heard.decodedSeconds, 40) << "all that was heard is still counted";
    EXPECT_TRUE(heard.isEnough());
}

TEST(RecognitionSamples, AnotherRateStartsTheWindowAfresh)
{
    RecognitionSamples samples;
    samples.append(stereo(44100, 8));
    ASSERT_TRUE(samples.heard().isEnough());
    samples.append(stereo(48000, 2));
    const RecognitionSamples::Heard heard = samples.heard();
    EXPECT_EQ(heard.sampleRate, 48000);
    EXPECT_EQ(heard.window.size(), 96000) << "none of the 44.1 kHz samples";
    EXPECT_FALSE(heard.isEnough()) << "two seconds at the new rate";
    EXPECT_DOUBLE_EQ(heard.decodedSeconds, 10);
}

TEST(RecognitionSamples, NothingHeardIsNotEnough)
{
    RecognitionSamples samples;
    samples.append(nullptr);
    const RecognitionSamples::Heard heard = samples.heard();
    EXPECT_EQ(heard.sampleRate, 0);
    EXPECT_TRUE(heard.window.isEmpty());
    EXPECT_FALSE(heard.isEnough());
}

} // namespace
