/*
 * Checks that shrinking a buffer cuts its capacity down to the frames in use and keeps their
 * samples. For each layout the test fills a buffer, shrinks it and reads every sample back. The
 * writing and reading helpers work out a sample's place separately for interleaved and planar
 * data, so both have to follow the same layout rule.
 */
#include "Platform/PCMBuffer.h"

#include <gtest/gtest.h>

namespace {

// Frame f of channel c holds c * 1000 + f, so a sample read from the wrong place shows.
void fill(PCMBuffer &buffer, quint32 frames)
{
    buffer.setFrameLength(frames);
    const quint32 channels = buffer.format().channelCount();
    for (quint32 c = 0; c < channels; ++c) {
        float *samples = buffer.floatChannelData(buffer.bufferCount() == 1 ? 0 : c);
        // Interleaved channels share one buffer and start at their own number. In stereo, frame 2
        // of channel 1 is at 1 + 2 * 2 = 5 and holds 1002.
        const quint32 first = buffer.bufferCount() == 1 ? c : 0;
        for (quint32 f = 0; f < frames; ++f)
            samples[first + f * buffer.stride()] = float(c * 1000 + f);
    }
}

float sampleAt(const PCMBuffer &buffer, quint32 channel, quint32 frame)
{
    if (buffer.bufferCount() == 1)
        return buffer.floatChannelData(0)[channel + frame * buffer.stride()];
    return buffer.floatChannelData(channel)[frame];
}

struct Layout {
    const char *name;
    quint32 channels;
    bool interleaved;
};

class PCMBufferShrink : public testing::TestWithParam<Layout> {};

TEST_P(PCMBufferShrink, KeepsEveryFrameOfEveryChannelInTheRoomItHolds)
{
    const Layout layout = GetParam();
    const auto format = AudioFormat::pcm(44100, layout.channels, layout.interleaved);
    ASSERT_TRUE(format);
    // Covers an empty buffer, a single frame, a partly filled one and a full one that has nothing
    // to give up.
    for (const quint32 frames : {0U, 1U, 1152U, 4608U}) {
        const PCMBufferRef buffer = PCMBuffer::make(*format, 4608);
        ASSERT_TRUE(buffer);
        fill(*buffer, frames);
        buffer->shrinkToFit();
        EXPECT_EQ(buffer->frameCapacity(), frames);
        ASSERT_EQ(buffer->frameLength(), frames);
        for (quint32 c = 0; c < layout.channels; ++c)
            for (quint32 f = 0; f < frames; ++f)
                ASSERT_EQ(sampleAt(*buffer, c, f), float(c * 1000 + f)) << "channel " << c << ", frame " << f << " of " << frames;
        // The length can no longer grow past what it holds.
        buffer->setFrameLength(frames + 1);
        // With 1152 frames held, asking for 1153 leaves the length at 1152.
        EXPECT_EQ(buffer->frameLength(), frames);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PCMBufferShrink,
                         testing::Values(Layout{"monoPlanar", 1, false}, Layout{"stereoPlanar", 2, false},
                                         Layout{"stereoInterleaved", 2, true}, Layout{"sixInterleaved", 6, true}),
                         [](const testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

} // namespace
