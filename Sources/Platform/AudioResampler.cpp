/*
 * Turns one block of float PCM into a new buffer at another sample rate, using a libswresample
 * context made for that call and freed at its end. The rates are checked first, then the input
 * goes in whole and the held-back tail is drained behind it. No state is kept between calls, so
 * each block is converted as if it stood alone.
 */
#include "Platform/AudioResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <limits>
#include <optional>
#include <memory>
#include <vector>

namespace {

struct ResamplerDeleter {
    void operator()(SwrContext *resampler) const { swr_free(&resampler); }
};

// A rate libswresample takes: a whole number of Hz that fits an int.
std::optional<int> wholeRate(double rate)
{
    // Written as a negated comparison so that NaN is refused too. 44100 passes; 0 and 44100.5 do
    // not.
    if (!(rate >= 1) || rate > double(std::numeric_limits<int>::max()) || std::floor(rate) != rate)
        return std::nullopt;
    return int(rate);
}

} // namespace

PCMBufferRef AudioResampler::convert(const PCMBuffer &input, double outputRate, quint32 frameCapacity)
{
    const AudioFormat &format = input.format();
    const std::optional<int> from = wholeRate(format.sampleRate());
    const std::optional<int> to = wholeRate(outputRate);
    const std::optional<AudioFormat> outputFormat = AudioFormat::pcm(outputRate, format.channelCount(), format.isInterleaved());
    if (!from || !to || !outputFormat || format.channelCount() == 0 || frameCapacity > quint32(std::numeric_limits<int>::max()))
        return nullptr;
    PCMBufferRef output = PCMBuffer::make(*outputFormat, frameCapacity);
    if (!output)
        return nullptr;

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, int(format.channelCount()));
    const AVSampleFormat sampleFormat = format.isInterleaved() ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
    SwrContext *made = nullptr;
    const bool ready = swr_alloc_set_opts2(&made, &layout, sampleFormat, *to, &layout, sampleFormat, *from, 0, nullptr) >= 0
                       && swr_init(made) >= 0;
    av_channel_layout_uninit(&layout);
    // Ownership is taken before the result is checked: when swr_init fails, the context already
    // exists and must still be freed.
    const std::unique_ptr<SwrContext, ResamplerDeleter> resampler(made);
    if (!ready)
        return nullptr;

    const quint32 buffers = input.bufferCount();
    std::vector<const uint8_t *> in(buffers);
    std::vector<uint8_t *> out(buffers);
    for (quint32 b = 0; b < buffers; ++b)
        in[b] = reinterpret_cast<const uint8_t *>(input.floatChannelData(b));

    // The whole input at once, then what the resampler still holds, as far as the buffer has room.
    quint32 written = 0;
    const uint8_t **source = in.data();
    int sourceFrames = int(input.frameLength());
    // The first round feeds the input; later rounds pass a null source, which makes libswresample
    // release its delayed frames. 441 frames from 44100 to 48000 Hz come to about 480 over all
    // rounds.
    for (int round = 0; round < 8 && written < frameCapacity; ++round) {
        for (quint32 b = 0; b < buffers; ++b)
            out[b] = reinterpret_cast<uint8_t *>(output->floatChannelData(b) + std::size_t(written) * output->stride());
        const int made = swr_convert(resampler.get(), out.data(), int(frameCapacity - written), source, sourceFrames);
        if (made < 0)
            return nullptr;
        written += quint32(made);
        // No frames from the first round does not end the loop, since a short input may still sit
        // inside the resampler.
        if (!source && made == 0)
            break;
        source = nullptr;
        sourceFrames = 0;
    }
    output->setFrameLength(written);
    return output;
}
