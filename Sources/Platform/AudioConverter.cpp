/*
 * Turns compressed packets into planar float PCM by pulling: the caller offers a buffer, and
 * packets are requested through the input block only when the decoder needs more. Packets go to a
 * libavcodec decoder, its frames pass straight or through a libswresample resampler into a FIFO,
 * and the FIFO fills the buffer. Decoder, resampler, FIFO and the place in the current batch
 * survive between calls, so output buffers need not match packet or frame sizes. The decoder is
 * opened at the first conversion, which leaves time to set the cookie after make().
 */
#include "Platform/AudioConverter.h"

#include "Platform/FFmpegCodecs.h"
#include "Platform/Internal/FFmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
struct ResamplerDeleter {
    void operator()(SwrContext *resampler) const { swr_free(&resampler); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

// A frame's channel layout, with a usual one for a bare channel count.
AVChannelLayout layoutOf(const AVFrame &frame)
{
    // The caller owns the returned layout and must uninit it or pass it on. A frame without a
    // channel count is taken as mono.
    AVChannelLayout layout{};
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&frame.ch_layout))
        av_channel_layout_copy(&layout, &frame.ch_layout);
    else
        av_channel_layout_default(&layout, std::max(frame.ch_layout.nb_channels, 1));
    return layout;
}
} // namespace

struct AudioConverter::Private {
    Private(const AudioFormat &inputFormat, const AudioFormat &outputFormat, const AVCodec *decoder)
        : input(inputFormat), output(outputFormat), codec(decoder)
    {
    }

    AudioFormat input;
    AudioFormat output;
    const AVCodec *codec;
    QByteArray cookie;

    CodecContextHandle context;
    bool openFailed = false;
    PacketHandle packet{av_packet_alloc()};
    FrameHandle frame{av_frame_alloc()};

    std::unique_ptr<SwrContext, ResamplerDeleter> resampler;
    int resamplerRate = 0;
    int resamplerFormat = -1;
    AVChannelLayout resamplerLayout{};
    std::vector<std::vector<float>> scratch;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;

    // Packets handed over by the input block and not yet sent to the decoder.
    const AudioCompressedBuffer *current = nullptr;
    quint32 nextPacket = 0;
    // Set once the decoder has been told that no more packets will come, until finishDrain().
    bool draining = false;

    ~Private() { av_channel_layout_uninit(&resamplerLayout); }

    bool open()
    {
        if (context)
            return true;
        // A failed opening is remembered, so later calls fail at once; setMagicCookie() allows
        // another try.
        if (openFailed)
            return false;
        context.reset(avcodec_alloc_context3(codec));
        if (!context || !packet || !frame) {
            openFailed = true;
            return false;
        }
        context->sample_rate = int(input.sampleRate());
        av_channel_layout_default(&context->ch_layout, int(input.channelCount()));
        // Only a request: a decoder may deliver another sample format, so takeFrame() checks each
        // frame.
        context->request_sample_fmt = AV_SAMPLE_FMT_FLTP;
        if (!cookie.isEmpty()) {
            // libavcodec wants zeroed padding after the extradata, and memory from its own
            // allocator because it frees the block with the context.
            context->extradata = static_cast<uint8_t *>(av_mallocz(std::size_t(cookie.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (context->extradata) {
                std::memcpy(context->extradata, cookie.constData(), std::size_t(cookie.size()));
                context->extradata_size = int(cookie.size());
            }
        }
        if (avcodec_open2(context.get(), codec, nullptr) < 0) {
            context.reset();
            openFailed = true;
            return false;
        }
        // 4096 is only the starting size; av_audio_fifo_write() enlarges the queue when needed.
        fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, int(output.channelCount()), 4096));
        return fifo != nullptr;
    }

    // Frames waiting in the queue go to the buffer's free room.
    void drainInto(PCMBuffer &buffer)
    {
        // With a capacity of 1,024, 300 frames already in the buffer and 2,000 queued, 724 are
        // moved and 1,276 wait for the next call.
        const int room = int(buffer.frameCapacity() - buffer.frameLength());
        const int frames = std::min(room, av_audio_fifo_size(fifo.get()));
        if (frames <= 0)
            return;
        void *planes[2] = {};
        for (quint32 c = 0; c < output.channelCount() && c < 2; ++c)
            planes[c] = buffer.floatChannelData(c) + buffer.frameLength();
        const int read = av_audio_fifo_read(fifo.get(), planes, frames);
        if (read > 0)
            buffer.setFrameLength(buffer.frameLength() + quint32(read));
    }

    // Keeps the resampler while rate, sample format and layout stay the same, and rebuilds it when
    // a stream changes one of them. On false there is no resampler and takeFrame() drops the
    // frame.
    bool prepareResampler(const AVFrame &decoded)
    {
        AVChannelLayout layout = layoutOf(decoded);
        const bool same = resampler && resamplerRate == decoded.sample_rate && resamplerFormat == decoded.format
                          && av_channel_layout_compare(&layout, &resamplerLayout) == 0;
        if (same) {
            av_channel_layout_uninit(&layout);
            return true;
        }
        // The old resampler's delayed samples must enter the queue before it is replaced, or the
        // sound just before the change would be lost.
        flushResampler();
        AVChannelLayout target{};
        av_channel_layout_default(&target, int(output.channelCount()));
        SwrContext *made = nullptr;
        if (swr_alloc_set_opts2(&made, &target, AV_SAMPLE_FMT_FLTP, int(output.sampleRate()), &layout,
                                AVSampleFormat(decoded.format), decoded.sample_rate, 0, nullptr)
                < 0
            || swr_init(made) < 0) {
            swr_free(&made);
            resampler.reset();
            av_channel_layout_uninit(&layout);
            return false;
        }
        resampler.reset(made);
        resamplerRate = decoded.sample_rate;
        resamplerFormat = decoded.format;
        av_channel_layout_uninit(&resamplerLayout);
        // Ownership of the layout moves here, so the local one is not uninited on this path.
        resamplerLayout = layout;
        return true;
    }

    void resample(const uint8_t **in, int frames)
    {
        // An upper bound that includes samples held from earlier calls: 1,024 frames at 44,100 Hz
        // become about 1,115 at 48,000 Hz. A null input with 0 frames draws out only what is held.
        const int room = swr_get_out_samples(resampler.get(), frames);
        if (room <= 0)
            return;
        scratch.resize(output.channelCount());
        uint8_t *planes[2] = {};
        for (std::size_t c = 0; c < scratch.size() && c < 2; ++c) {
            scratch[c].resize(std::size_t(room));
            planes[c] = reinterpret_cast<uint8_t *>(scratch[c].data());
        }
        const int made = swr_convert(resampler.get(), planes, room, in, frames);
        if (made > 0)
            av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(planes), made);
    }

    void flushResampler()
    {
        if (!resampler)
            return;
        // The limit of 8 rounds ends the loop even if the reported delay never reaches zero.
        for (int round = 0; round < 8 && swr_get_delay(resampler.get(), int(output.sampleRate())) > 0; ++round)
            resample(nullptr, 0);
    }

    void takeFrame()
    {
        if (frame->nb_samples > 0 && frame->sample_rate > 0) {
            if (needsNoConversion(*frame))
                av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(frame->extended_data), frame->nb_samples);
            else if (prepareResampler(*frame))
                resample(const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        }
        av_frame_unref(frame.get());
    }

    // Planar float at the output's rate, in one or two channels that the output keeps as they are.
    [[nodiscard]] bool needsNoConversion(const AVFrame &decoded) const
    {
        // Once a resampler exists, matching frames go through it too, so they cannot overtake
        // samples it still holds.
        return !resampler && decoded.format == AV_SAMPLE_FMT_FLTP && decoded.sample_rate == int(output.sampleRate())
               && decoded.ch_layout.nb_channels == int(output.channelCount());
    }

    // Sends the next pending packet; false when none is left.
    bool sendNextPacket()
    {
        if (!current || nextPacket >= current->packetCount())
            return false;
        const AudioPacketDescription &description = current->packetDescriptions()[nextPacket++];
        // Computed in 64 bits, so it cannot wrap. A packet at offset 900 with 200 bytes in a batch
        // of 1,000 ends at 1,100 and is passed over; the result is still true, since later packets
        // may be good.
        const qint64 end = description.startOffset + description.dataByteSize;
        if (description.startOffset < 0 || description.dataByteSize == 0 || end > current->byteLength())
            return true;
        // The copy gives the decoder the padding it requires behind the packet's bytes.
        if (av_new_packet(packet.get(), int(description.dataByteSize)) < 0)
            return true;
        std::memcpy(packet->data, current->data() + description.startOffset, description.dataByteSize);
        avcodec_send_packet(context.get(), packet.get()); // a damaged packet is skipped
        av_packet_unref(packet.get());
        return true;
    }

    // The buffer may hold frames whatever the status: inputRanDry and endOfStream can both come
    // with a partly filled one, so the caller must look at its frame length.
    OutputStatus convert(PCMBuffer &buffer, const InputBlock &inputBlock)
    {
        buffer.setFrameLength(0);
        if (!open()) {
            current = nullptr;
            return OutputStatus::error;
        }
        int failures = 0;
        for (;;) {
            // Queued frames go out before more is decoded, which keeps the queue short. A buffer
            // without capacity returns haveData at once.
            drainInto(buffer);
            if (buffer.frameLength() == buffer.frameCapacity())
                return OutputStatus::haveData;
            const int received = avcodec_receive_frame(context.get(), frame.get());
            if (received == 0) {
                takeFrame();
                continue;
            }
            if (received == AVERROR_EOF) {
                // The resampler's tail is queued and the loop goes round until the queue is empty.
                // If the buffer fills first, the next call meets the same end again and carries
                // on.
                flushResampler();
                if (av_audio_fifo_size(fifo.get()) > 0)
                    continue;
                finishDrain();
                return OutputStatus::endOfStream;
            }
            // The count runs per call: after 63 retries an error no longer loops here but moves on
            // to the next packet, so a decoder that keeps failing cannot hang the call.
            if (received != AVERROR(EAGAIN) && ++failures < 64)
                continue; // the decoder dropped a damaged packet
            if (sendNextPacket())
                continue;
            current = nullptr;
            if (draining) {
                finishDrain();
                return OutputStatus::endOfStream;
            }
            // The default covers an input block that leaves the status alone; haveData with a null
            // batch also counts as dry.
            InputStatus status = InputStatus::noDataNow;
            const AudioCompressedBuffer *given = inputBlock ? inputBlock(status) : nullptr;
            if (status == InputStatus::haveData && given) {
                current = given;
                nextPacket = 0;
                continue;
            }
            if (status == InputStatus::endOfStream) {
                draining = true;
                // A null packet makes the decoder give out the frames it still holds and then
                // report AVERROR_EOF.
                avcodec_send_packet(context.get(), nullptr);
                continue;
            }
            return OutputStatus::inputRanDry;
        }
    }

    // After the end the decoder starts afresh, should more packets come.
    void finishDrain()
    {
        current = nullptr;
        draining = false;
        // A drained decoder accepts no packets until its buffers are flushed.
        avcodec_flush_buffers(context.get());
    }
};

std::unique_ptr<AudioConverter> AudioConverter::make(const AudioFormat &input, const AudioFormat &output)
{
    // The plane arrays have two entries and the samples are written per channel, hence at most two
    // channels and no interleaved output.
    if (input.isPCM() || !output.isPCM() || output.isInterleaved() || output.channelCount() > 2)
        return nullptr;
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(FFmpegCodecs::codecID(input.formatID())));
    if (!codec)
        return nullptr;
    FFmpegCodecs::quietLogs();
    return std::unique_ptr<AudioConverter>(new AudioConverter(std::make_unique<Private>(input, output, codec)));
}

AudioConverter::AudioConverter(std::unique_ptr<Private> data) : d(std::move(data)) {}

AudioConverter::~AudioConverter() = default;

// Takes effect at the next convert(), which opens a new decoder and a new queue; frames still in
// the old queue are dropped.
void AudioConverter::setMagicCookie(const QByteArray &cookie)
{
    d->cookie = cookie;
    d->context.reset();
    d->openFailed = false;
}

AudioConverter::OutputStatus AudioConverter::convert(PCMBuffer &output, const InputBlock &input)
{
    // The channel count decides how many planes are written, so it must match. The sample rate is
    // not compared: frames come at the rate given to make().
    if (!output.format().isPCM() || output.format().channelCount() != d->output.channelCount())
        return OutputStatus::error;
    return d->convert(output, input);
}
