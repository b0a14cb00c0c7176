/*
 * Turns float PCM into an encoded file through a fixed chain: a resampler to the encoder's rate,
 * layout and sample format, a FIFO that cuts the samples into encoder-sized frames, the encoder,
 * and the container writer. Creation sets up all of it but the resampler, which is made at the
 * first write and again when the input format changes. Each write pushes through whatever fills
 * whole frames. Finishing empties the stages in the same order, then writes the trailer and closes
 * the file, after which further calls to write or finish are refused.
 */
#include "Platform/AudioFileEncoder.h"

#include "Platform/FFmpegCodecs.h"
#include "Platform/Internal/FFmpegHandles.h"
#include "Platform/Internal/FormatLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Closes the output before freeing the context, which does not close it by itself. This also
// covers an encoder dropped without finishing: the file is closed, but no trailer is written.
struct FormatContextDeleter {
    void operator()(AVFormatContext *context) const
    {
        // Made only once the library loaded.
        const FormatLibrary *format = FormatLibrary::get();
        if (context->pb)
            format->closep(&context->pb);
        format->freeContext(context);
    }
};
struct FifoDeleter {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};
struct ResamplerDeleter {
    void operator()(SwrContext *context) const { swr_free(&context); }
};

} // namespace

// The state that the stages share. Members are destroyed in reverse order, so the container, which
// owns the stream, goes last.
struct AudioFileEncoder::Private {
    std::unique_ptr<AVFormatContext, FormatContextDeleter> container;
    CodecContextHandle encoder;
    // Owned by the container and valid as long as it is; not to be freed here.
    AVStream *stream = nullptr;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
    std::unique_ptr<SwrContext, ResamplerDeleter> resampler;
    // The input the resampler was made for.
    double inputRate = 0;
    quint32 inputChannels = 0;
    bool inputInterleaved = false;
    FrameHandle frame;
    PacketHandle packet;
    // Counted in samples, the encoder's time base being 1/sampleRate: frames of 1024 samples get
    // 0, 1024, 2048.
    qint64 nextPts = 0;
    bool finished = false;
    // FLAC plays up to its last whole frame: how far the file holds whole frames, -1 for a
    // container that needs its index written at the end.
    qint64 whole = -1;
    qint64 headerEnd = -1; // a file of its header alone holds no audio
    bool keepsWhole = false;

    void markWhole();

    Expected<void, QString> drain(bool final);
    Expected<void, QString> encode(AVFrame *input);
    Expected<void, QString> makeResampler(const AudioFormat &format);
};

AudioFileEncoder::AudioFileEncoder(std::unique_ptr<Private> d) : d(std::move(d)) {}

AudioFileEncoder::~AudioFileEncoder() = default;

// The steps build on each other: the container's flags shape the encoder's setup, the opened
// encoder fills the stream's parameters, and the header is written from those. An early return
// drops d, which releases whatever was made so far.
Expected<std::unique_ptr<AudioFileEncoder>, QString> AudioFileEncoder::create(const QString &path, Codec codec,
                                                                             int sampleRate, int channels,
                                                                             std::optional<qint64> aacBitRate)
{
    FFmpegCodecs::quietLogs();
    if (sampleRate <= 0 || channels <= 0)
        return Unexpected(QStringLiteral("No audio format to encode"));
    // Wider input is accepted, but the file gets two channels; the resampler brings each buffer to
    // that layout.
    channels = std::min(channels, 2);
    QString missing;
    const FormatLibrary *format = FormatLibrary::get(&missing);
    if (!format)
        return Unexpected(QStringLiteral("No container writer: ") + missing);
    auto d = std::make_unique<Private>();

    // "ipod" is FFmpeg's muxer for M4A files and serves both AAC and Apple Lossless.
    const char *muxerName = codec == Codec::flac ? "flac" : codec == Codec::adts ? "adts" : "ipod";
    AVFormatContext *container = nullptr;
    const QByteArray encodedPath = QFile::encodeName(path);
    if (const int status = format->allocOutputContext(&container, nullptr, muxerName, encodedPath.constData()); status < 0)
        return Unexpected(ffmpegErrorText(status));
    d->container.reset(container);
    // No writer's name in the file: the tags written afterwards are the only metadata.
    container->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodecID codecID = codec == Codec::alac ? AV_CODEC_ID_ALAC : codec == Codec::flac ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC;
    const AVCodec *encoder = avcodec_find_encoder(codecID);
    if (!encoder)
        return Unexpected(QStringLiteral("No encoder for ") + QString::fromLatin1(avcodec_get_name(codecID)));
    d->encoder.reset(avcodec_alloc_context3(encoder));
    if (!d->encoder)
        return Unexpected(ffmpegErrorText(AVERROR(ENOMEM)));
    AVCodecContext *context = d->encoder.get();
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->time_base = AVRational{1, sampleRate};
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    // The sample format has to be one the chosen encoder takes: planar float for AAC, planar
    // 16-bit for ALAC, interleaved 16-bit for FLAC. The resampler and the FIFO both follow it.
    switch (codec) {
    case Codec::aac:
    case Codec::adts:
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->bit_rate = aacBitRate.value_or(channels < 2 ? 128000 : 256000);
        break;
    case Codec::alac:
        context->sample_fmt = AV_SAMPLE_FMT_S16P;
        context->bits_per_raw_sample = 16;
        break;
    case Codec::flac:
        context->sample_fmt = AV_SAMPLE_FMT_S16;
        context->bits_per_raw_sample = 16;
        break;
    }
    // Such containers keep the codec's setup in their own header instead of in the packets. The
    // flag must be set before the encoder is opened, since opening produces that setup.
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int status = avcodec_open2(context, encoder, nullptr); status < 0)
        return Unexpected(ffmpegErrorText(status));

    d->stream = format->newStream(container, nullptr);
    if (!d->stream)
        return Unexpected(ffmpegErrorText(AVERROR(ENOMEM)));
    // Only a request: writing the header may choose another time base, which is why encode
    // rescales each packet.
    d->stream->time_base = context->time_base;
    if (const int status = avcodec_parameters_from_context(d->stream->codecpar, context); status < 0)
        return Unexpected(ffmpegErrorText(status));

    if (const int status = format->open(&container->pb, encodedPath.constData(), AVIO_FLAG_WRITE); status < 0)
        return Unexpected(ffmpegErrorText(status));
    if (const int status = format->writeHeader(container, nullptr); status < 0)
        return Unexpected(ffmpegErrorText(status));
    // Set before the first mark, so that for FLAC headerEnd becomes the length of the header just
    // written. For the other codecs both positions stay at -1.
    d->keepsWhole = codec == Codec::flac;
    d->markWhole();
    d->headerEnd = d->whole;

    // Only a starting size, as the FIFO grows when more is written. An AAC frame of 1024 samples
    // still gets room for 4096.
    d->fifo.reset(av_audio_fifo_alloc(context->sample_fmt, channels, std::max(context->frame_size, 4096)));
    d->frame.reset(av_frame_alloc());
    d->packet.reset(av_packet_alloc());
    if (!d->fifo || !d->frame || !d->packet)
        return Unexpected(ffmpegErrorText(AVERROR(ENOMEM)));
    return std::unique_ptr<AudioFileEncoder>(new AudioFileEncoder(std::move(d)));
}

int AudioFileEncoder::sampleRate() const
{
    return d->encoder->sample_rate;
}

int AudioFileEncoder::channels() const
{
    return d->encoder->ch_layout.nb_channels;
}

qint64 AudioFileEncoder::bitRate() const
{
    return d->encoder->bit_rate;
}

// Builds the conversion from the buffer's format to the encoder's. The input fields are set only
// after the resampler is initialised, so they describe one that works; if initialising fails, the
// resampler is left null and the next write tries again.
Expected<void, QString> AudioFileEncoder::Private::makeResampler(const AudioFormat &format)
{
    AVChannelLayout inputLayout{};
    av_channel_layout_default(&inputLayout, int(format.channelCount()));
    SwrContext *made = nullptr;
    const int status = swr_alloc_set_opts2(&made, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate, &inputLayout,
                                           format.isInterleaved() ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP,
                                           int(format.sampleRate()), 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    if (status < 0)
        return Unexpected(ffmpegErrorText(status));
    resampler.reset(made);
    if (const int init = swr_init(made); init < 0) {
        resampler.reset();
        return Unexpected(ffmpegErrorText(init));
    }
    inputRate = format.sampleRate();
    inputChannels = format.channelCount();
    inputInterleaved = format.isInterleaved();
    return {};
}

// Converts one buffer into the FIFO, then encodes the whole frames that are ready. What is left
// over, less than a frame, waits for the next write or for finish, so success does not mean that
// these samples are in the file yet.
Expected<void, QString> AudioFileEncoder::write(const PCMBuffer &buffer)
{
    if (d->finished)
        return Unexpected(QStringLiteral("The file is closed"));
    const AudioFormat &format = buffer.format();
    if (buffer.frameLength() == 0 || format.channelCount() == 0)
        return {};
    if (!d->resampler || format.sampleRate() != d->inputRate || format.channelCount() != d->inputChannels
        || format.isInterleaved() != d->inputInterleaved) {
        if (auto made = d->makeResampler(format); !made)
            return made;
    }
    // The resampler reads one pointer for interleaved input and one per channel for planar input.
    std::vector<const uint8_t *> input(buffer.bufferCount());
    for (quint32 i = 0; i < buffer.bufferCount(); ++i)
        input[i] = reinterpret_cast<const uint8_t *>(buffer.floatChannelData(i));
    // An upper bound that includes samples the resampler still holds: at 44100 to 48000 Hz, 441
    // frames in make about 480 out, plus what was held back.
    const int capacity = swr_get_out_samples(d->resampler.get(), int(buffer.frameLength()));
    if (capacity < 0)
        return Unexpected(ffmpegErrorText(capacity));
    uint8_t **output = nullptr;
    // At least one sample is asked for, because allocating room for none fails.
    if (const int status = av_samples_alloc_array_and_samples(&output, nullptr, d->encoder->ch_layout.nb_channels,
                                                              std::max(capacity, 1), d->encoder->sample_fmt, 0);
        status < 0)
        return Unexpected(ffmpegErrorText(status));
    const int converted = swr_convert(d->resampler.get(), output, capacity, input.data(), int(buffer.frameLength()));
    // Held instead of returned at once, so that the sample memory is freed on failure too. Zero
    // converted samples is no error: the resampler kept them all for later.
    Expected<void, QString> result;
    if (converted < 0)
        result = Unexpected(ffmpegErrorText(converted));
    else if (converted > 0 && av_audio_fifo_write(d->fifo.get(), reinterpret_cast<void **>(output), converted) < converted)
        result = Unexpected(ffmpegErrorText(AVERROR(ENOMEM)));
    // The samples are one block that starts at the first pointer, so they go before the array that
    // holds the pointer.
    av_freep(&output[0]);
    av_freep(&output);
    if (!result)
        return result;
    return d->drain(false);
}

// Cuts the FIFO into frames and encodes them. With 2500 samples waiting and a frame size of 1024,
// two frames leave with pts 0 and 1024, and 452 samples stay behind. With final set, these go out
// as a last short frame at pts 2048.
Expected<void, QString> AudioFileEncoder::Private::drain(bool final)
{
    // A frame size of 0 means that the encoder takes frames of any length.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 4096;
    while (av_audio_fifo_size(fifo.get()) >= frameSize || (final && av_audio_fifo_size(fifo.get()) > 0)) {
        const int count = std::min(av_audio_fifo_size(fifo.get()), frameSize);
        // The frame gets new memory each round, since the encoder may still hold a reference to
        // the previous samples.
        av_frame_unref(frame.get());
        frame->nb_samples = count;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        if (const int status = av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout); status < 0)
            return Unexpected(ffmpegErrorText(status));
        if (const int status = av_frame_get_buffer(frame.get(), 0); status < 0)
            return Unexpected(ffmpegErrorText(status));
        if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void **>(frame->data), count) < count)
            return Unexpected(ffmpegErrorText(AVERROR(EIO)));
        frame->pts = nextPts;
        nextPts += count;
        if (auto encoded = encode(frame.get()); !encoded)
            return encoded;
    }
    return {};
}

// Records the output position after the header and after each packet written. The flush comes
// first so that the position counts bytes handed to the file, not ones still buffered. If it
// fails, the earlier mark stands.
void AudioFileEncoder::Private::markWhole()
{
    if (!keepsWhole || !container->pb || container->pb->error < 0)
        return;
    FormatLibrary::get()->flush(container->pb);
    if (container->pb->error == 0)
        whole = container->pb->pos;
}

// Both marks are -1 unless the codec is FLAC, which gives no length. With a header ending at byte
// 8000, a mark of 8000 also gives none, while 12000 gives 12000.
std::optional<qint64> AudioFileEncoder::wholeLength() const
{
    return d->whole > d->headerEnd && d->headerEnd >= 0 ? std::optional<qint64>(d->whole) : std::nullopt;
}

// Sends one frame and writes every packet the encoder has ready, which may be none or several. A
// null input tells the encoder that no more frames follow, so it gives up what it holds. Reading
// until it wants more input also keeps it ready for the next frame.
Expected<void, QString> AudioFileEncoder::Private::encode(AVFrame *input)
{
    if (const int status = avcodec_send_frame(encoder.get(), input); status < 0)
        return Unexpected(ffmpegErrorText(status));
    for (;;) {
        const int status = avcodec_receive_packet(encoder.get(), packet.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            break;
        if (status < 0)
            return Unexpected(ffmpegErrorText(status));
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = FormatLibrary::get()->writeFrame(container.get(), packet.get());
        // Released before the result is checked, so that the shared packet is empty for the next
        // use even after a failed write.
        av_packet_unref(packet.get());
        if (written < 0)
            return Unexpected(ffmpegErrorText(written));
        markWhole();
    }
    // A full disk shows first as the output's sticky error.
    if (container->pb && container->pb->error < 0)
        return Unexpected(ffmpegErrorText(container->pb->error));
    return {};
}

Expected<void, QString> AudioFileEncoder::finish()
{
    if (d->finished)
        return Unexpected(QStringLiteral("The file is closed"));
    // Set before any work, so a failed finish cannot be repeated and no write can follow it.
    d->finished = true;
    Expected<void, QString> result;
    if (d->resampler) {
        // What the resampler holds back.
        const int capacity = swr_get_out_samples(d->resampler.get(), 0);
        if (capacity > 0) {
            uint8_t **output = nullptr;
            if (av_samples_alloc_array_and_samples(&output, nullptr, d->encoder->ch_layout.nb_channels, capacity,
                                                   d->encoder->sample_fmt, 0)
                >= 0) {
                // Null input makes the resampler hand out its remaining samples.
                const int converted = swr_convert(d->resampler.get(), output, capacity, nullptr, 0);
                if (converted > 0)
                    av_audio_fifo_write(d->fifo.get(), reinterpret_cast<void **>(output), converted);
                av_freep(&output[0]);
                av_freep(&output);
            }
        }
    }
    // The last short frame must go in before the null frame, after which the encoder accepts no
    // more.
    result = d->drain(true);
    if (result)
        result = d->encode(nullptr);
    const FormatLibrary *format = FormatLibrary::get();
    // The trailer is written only when all the packets got in, but the file below is closed in
    // either case.
    if (result) {
        if (const int status = format->writeTrailer(d->container.get()); status < 0)
            result = Unexpected(ffmpegErrorText(status));
    }
    if (d->container->pb) {
        format->flush(d->container->pb);
        // Read before closing, which clears the pointer. The first error wins: a sticky or closing
        // error is reported only when nothing failed earlier.
        const int sticky = d->container->pb->error;
        const int closed = format->closep(&d->container->pb);
        if (result && sticky < 0)
            result = Unexpected(ffmpegErrorText(sticky));
        else if (result && closed < 0)
            result = Unexpected(ffmpegErrorText(closed));
    }
    return result;
}
