/*
 * Opens a container through FormatLibrary, picks one audio stream and sends its packets through an
 * FFmpeg decoder, adding up the samples that come out. The library has to be obtained first, since
 * opening, reading and closing the container go through it, while the decoder is called directly.
 * Failures up to the opening of the decoder return at once with a text. After that a bad packet
 * merely adds nothing, and the tags are gathered last.
 */
#include "Platform/AudioFileReader.h"

#include "Platform/FFmpegCodecs.h"
#include "Platform/Internal/FFmpegHandles.h"
#include "Platform/Internal/FormatLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QFile>

#include <algorithm>
#include <array>
#include <memory>

namespace {

struct InputDeleter {
    // The library pointer is not checked here: a context to close exists only after read() has
    // obtained the library.
    void operator()(AVFormatContext *context) const { FormatLibrary::get()->closeInput(&context); }
};

// Keys the muxers write for themselves, not tags anybody gave the file; and a track's language
// that nobody set.
bool isBookkeeping(const char *key, const char *value)
{
    static const std::array<QByteArray, 7> keys{"major_brand", "minor_version", "compatible_brands", "encoder",
                                                "handler_name", "vendor_id", "creation_time"};
    const QByteArray name = QByteArray(key).toLower();
    // Keys compare in lower case, so "ENCODER" is dropped too. A language of "eng" stays as a tag,
    // "und" does not.
    return std::find(keys.begin(), keys.end(), name) != keys.end() || (name == "language" && qstrcmp(value, "und") == 0);
}

void appendTags(const AVDictionary *dictionary, QStringList &tags)
{
    const AVDictionaryEntry *entry = nullptr;
    // An empty key with the ignore-suffix flag matches each entry, and passing the previous entry
    // back resumes the search after it.
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        if (!entry->value || *entry->value == '\0' || isBookkeeping(entry->key, entry->value))
            continue;
        tags << QString::fromUtf8(entry->value);
    }
}

} // namespace

Expected<AudioFileReader::Contents, QString> AudioFileReader::read(const QString &path)
{
    FFmpegCodecs::quietLogs();
    QString missing;
    const FormatLibrary *format = FormatLibrary::get(&missing);
    if (!format)
        return Unexpected(QStringLiteral("No container reader: ") + missing);

    AVFormatContext *opened = nullptr;
    const QByteArray encodedPath = QFile::encodeName(path);
    if (const int status = format->openInput(&opened, encodedPath.constData(), nullptr, nullptr); status < 0)
        return Unexpected(ffmpegErrorText(status));
    // Owned from here on, so every later return closes the container. Declared before the decoder,
    // it also outlives it.
    const std::unique_ptr<AVFormatContext, InputDeleter> input(opened);
    if (const int status = format->findStreamInfo(input.get(), nullptr); status < 0)
        return Unexpected(ffmpegErrorText(status));
    const AVCodec *codec = nullptr;
    const int index = format->findBestStream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return Unexpected(index < 0 ? ffmpegErrorText(index) : QStringLiteral("No decoder for the file's audio"));
    const AVStream *stream = input->streams[index];

    CodecContextHandle decoder(avcodec_alloc_context3(codec));
    FrameHandle frame(av_frame_alloc());
    PacketHandle packet(av_packet_alloc());
    if (!decoder || !frame || !packet)
        return Unexpected(ffmpegErrorText(AVERROR(ENOMEM)));
    if (const int status = avcodec_parameters_to_context(decoder.get(), stream->codecpar); status < 0)
        return Unexpected(ffmpegErrorText(status));
    // The codec parameters carry no time base, so the decoder must be told separately what unit
    // the packet times count in.
    decoder->pkt_timebase = stream->time_base;
    if (const int status = avcodec_open2(decoder.get(), codec, nullptr); status < 0)
        return Unexpected(ffmpegErrorText(status));

    Contents contents;
    // One packet may give no frame, one or several, so the decoder is emptied after each send.
    // Needing more input, reaching the end and failing all end the loop alike.
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            contents.frames += frame->nb_samples;
            if (frame->sample_rate > 0)
                contents.sampleRate = frame->sample_rate;
            av_frame_unref(frame.get());
        }
    };
    while (format->readFrame(input.get(), packet.get()) >= 0) {
        // A damaged packet is skipped, as a player would.
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            receive();
        av_packet_unref(packet.get());
    }
    // A null packet starts draining: frames the decoder still holds back come out now and would
    // otherwise be missing from the count.
    if (avcodec_send_packet(decoder.get(), nullptr) >= 0)
        receive();
    if (contents.sampleRate == 0)
        contents.sampleRate = decoder->sample_rate > 0 ? decoder->sample_rate : stream->codecpar->sample_rate;
    if (contents.sampleRate <= 0)
        return Unexpected(QStringLiteral("No audio in the file"));

    // Container tags come before those of the stream; a value present in both is listed twice.
    appendTags(input->metadata, contents.tags);
    appendTags(stream->metadata, contents.tags);
    return contents;
}
