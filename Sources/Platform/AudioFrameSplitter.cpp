// Frame splitting through FFmpeg's parsers, the native FLAC header reader and the AAC probe.

#include "Platform/AudioParserBackend.h"
#include "Platform/FFmpegCodecs.h"
#include "Platform/Internal/FFmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace AudioParsing {

namespace {

struct ParserDeleter {
    void operator()(AVCodecParserContext *parser) const { av_parser_close(parser); }
};

// Cuts the byte stream of one codec into packets with an FFmpeg parser. The parser keeps an
// unfinished frame between calls, so input may be split anywhere; flush() brings out what is still
// held. If the parser or its context could not be made, both methods do nothing.
class FrameSplitter final : public Backend {
public:
    explicit FrameSplitter(AVCodecID codec)
        : m_parser(av_parser_init(codec)), m_context(avcodec_alloc_context3(nullptr))
    {
        // A context allocated without a codec has no codec id of its own, and the parser looks for
        // it there.
        if (m_context)
            m_context->codec_id = codec;
    }

    void parse(const uchar *bytes, qsizetype size, Sink &sink) override
    {
        if (!m_parser || !m_context || size <= 0)
            return;
        // FFmpeg's parsers may read a little past the end of what they are given.
        m_scratch.assign(bytes, bytes + size);
        m_scratch.resize(std::size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const uint8_t *data = m_scratch.data();
        while (size > 0) {
            // The parser takes its size as an int, so a large input goes in by steps of at most 1
            // MiB.
            const int chunk = int(std::min<qsizetype>(size, 1 << 20));
            uint8_t *out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(m_parser.get(), m_context.get(), &out, &outSize, data, chunk,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0)
                break;
            data += used;
            size -= used;
            // The packet's bytes lie in m_scratch or in the parser's own buffer, so the sink must
            // use or copy them before it returns. A packet may come out with no input used, when
            // earlier bytes completed it; the loop stops just when neither happens.
            if (outSize > 0)
                sink.packetFound(out, outSize, frames());
            else if (used == 0)
                break;
        }
    }

    void flush(Sink &sink) override
    {
        if (!m_parser || !m_context)
            return;
        // Empty input tells the parser that the stream has ended. The round limit ends the loop
        // even if the parser keeps giving output.
        for (int round = 0; round < 64; ++round) {
            uint8_t *out = nullptr;
            int outSize = 0;
            av_parser_parse2(m_parser.get(), m_context.get(), &out, &outSize, nullptr, 0, AV_NOPTS_VALUE,
                             AV_NOPTS_VALUE, 0);
            if (outSize <= 0)
                break;
            sink.packetFound(out, outSize, frames());
        }
    }

private:
    // Describes the packet the parser has just returned, so it is read right after the parse call;
    // 0 stands for an unknown duration.
    [[nodiscard]] quint32 frames() const { return m_parser->duration > 0 ? quint32(m_parser->duration) : 0; }

    std::unique_ptr<AVCodecParserContext, ParserDeleter> m_parser;
    CodecContextHandle m_context;
    std::vector<uint8_t> m_scratch;
};

// "fLaC", then metadata blocks (STREAMINFO first), then frames.
class FlacReader final : public Backend {
public:
    // Bytes are collected until the headers are complete, then go straight to the frame splitter.
    // After a refusal they are dropped.
    void parse(const uchar *bytes, qsizetype size, Sink &sink) override
    {
        if (m_frames) {
            m_frames->parse(bytes, size, sink);
            return;
        }
        if (m_refused)
            return;
        m_pending.append(reinterpret_cast<const char *>(bytes), size);
        readHeaders(sink);
    }

    void flush(Sink &sink) override
    {
        if (m_frames)
            m_frames->flush(sink);
    }

private:
    // Walks the metadata as far as the collected bytes reach. The members remember the position
    // between calls, and unused bytes return to m_pending, so a header split across two calls is
    // read once it is whole.
    void readHeaders(Sink &sink)
    {
        qsizetype at = 0;
        const auto *data = reinterpret_cast<const uchar *>(m_pending.constData());
        const qsizetype size = m_pending.size();
        if (!m_sawMarker) {
            if (size < 4)
                return;
            if (std::memcmp(data, "fLaC", 4) != 0) {
                refuse(sink);
                return;
            }
            m_sawMarker = true;
            at = 4;
        }
        bool last = false;
        while (!last) {
            // Block bodies are counted off as they arrive instead of being stored: with 4096 bytes
            // at hand of a 100000-byte block, m_skip becomes 95904 and nothing stays pending.
            if (m_skip > 0) {
                const qsizetype skipped = std::min(m_skip, size - at);
                at += skipped;
                m_skip -= skipped;
                if (m_skip > 0)
                    break;
            }
            // Tested after the skip, so the body of the last block is passed before frames begin.
            if (m_lastBlockSeen) {
                last = true;
                break;
            }
            if (size - at < 4)
                break;
            const bool isLast = data[at] & 0x80;
            const int type = data[at] & 0x7F;
            const qsizetype length = (qsizetype(data[at + 1]) << 16) | (data[at + 2] << 8) | data[at + 3];
            if (!m_streamInfo) {
                if (type != 0 || length != 34) {
                    refuse(sink);
                    return;
                }
                // Nothing is consumed yet, so the block header is read again when the rest has
                // arrived.
                if (size - at < 4 + 34)
                    break;
                m_streamInfo = QByteArray(reinterpret_cast<const char *>(data + at + 4), 34);
                at += 4 + 34;
            } else {
                at += 4;
                m_skip = length;
            }
            m_lastBlockSeen = isLast;
        }
        QByteArray rest = m_pending.mid(at);
        m_pending.clear();
        if (!last) {
            m_pending = rest;
            return;
        }
        // The sink learns the format before it gets a packet; bytes behind the metadata already
        // belong to frames and go to the new splitter.
        sink.formatFound(describe());
        m_frames = makeFrameSplitter(AudioFormatID::flac);
        if (!rest.isEmpty())
            m_frames->parse(reinterpret_cast<const uchar *>(rest.constData()), rest.size(), sink);
    }

    // Needs m_streamInfo, which is set by then because no other block is accepted before it.
    [[nodiscard]] FoundFormat describe() const
    {
        const auto *info = reinterpret_cast<const uchar *>(m_streamInfo->constData());
        const quint32 minimumBlock = (info[0] << 8) | info[1];
        const quint32 maximumBlock = (info[2] << 8) | info[3];
        const quint32 maximumFrame = (quint32(info[7]) << 16) | (info[8] << 8) | info[9];
        // Twenty bits: 0A C4 42 gives 40960 + 3136 + 4 = 44100 Hz, and the low half of 42 gives 2
        // channels.
        const quint32 rate = (quint32(info[10]) << 12) | (info[11] << 4) | (info[12] >> 4);
        const quint32 channels = ((info[12] >> 1) & 7) + 1;
        FoundFormat format;
        format.description = AudioStreamDescription{AudioFormatID::flac, double(rate), channels,
                                                    minimumBlock == maximumBlock ? maximumBlock : 0};
        // A header cannot make every batch's buffer huge: packets larger than this still widen it.
        format.packetSizeUpperBound = std::min<quint32>(maximumFrame, 65536);
        format.magicCookie = *m_streamInfo;
        return format;
    }

    // An empty format, with identifier 0, tells the sink that this is not a usable FLAC stream. It
    // is sent once, since parse() ignores later input.
    void refuse(Sink &sink)
    {
        m_refused = true;
        m_pending.clear();
        sink.formatFound(FoundFormat{});
    }

    QByteArray m_pending;
    bool m_sawMarker = false;
    bool m_lastBlockSeen = false;
    bool m_refused = false;
    qsizetype m_skip = 0;
    std::optional<QByteArray> m_streamInfo;
    // Null until the metadata has been read; its presence switches parse() and flush() over to
    // frames.
    std::unique_ptr<Backend> m_frames;
};

} // namespace

std::unique_ptr<Backend> makeFrameSplitter(quint32 formatID)
{
    return std::make_unique<FrameSplitter>(AVCodecID(FFmpegCodecs::codecID(formatID)));
}

std::unique_ptr<Backend> makeFlacReader()
{
    return std::make_unique<FlacReader>();
}

// Decodes one frame, since band replication and parametric stereo can be hidden in the payload
// where a plain header does not show them. The decoder is opened without extra data, so the frame
// must carry its own configuration.
std::optional<AudioStreamDescription> probeAACFrame(const uchar *bytes, qsizetype size)
{
    FFmpegCodecs::quietLogs();
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec || size <= 0)
        return std::nullopt;
    CodecContextHandle context(avcodec_alloc_context3(codec));
    PacketHandle packet(av_packet_alloc());
    FrameHandle frame(av_frame_alloc());
    if (!context || !packet || !frame || avcodec_open2(context.get(), codec, nullptr) < 0
        || av_new_packet(packet.get(), int(size)) < 0)
        return std::nullopt;
    // The packet owns a copy with the padding the decoder needs, which the caller's bytes may
    // lack.
    std::memcpy(packet->data, bytes, std::size_t(size));
    if (avcodec_send_packet(context.get(), packet.get()) < 0 || avcodec_receive_frame(context.get(), frame.get()) < 0)
        return std::nullopt;
    if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
        return std::nullopt;
    // Read after decoding, when the decoder has filled in the profile it found.
    const bool parametricStereo = context->profile == FF_PROFILE_AAC_HE_V2;
    const bool bandReplication = parametricStereo || context->profile == FF_PROFILE_AAC_HE;
    // Rate and channels are those of the output. Band replication doubles the core's rate and its
    // 1024 frames: a 24000 Hz core comes out as 48000 Hz with 2048 frames per packet.
    return AudioStreamDescription{parametricStereo ? AudioFormatID::heAACv2
                                                   : (bandReplication ? AudioFormatID::heAAC : AudioFormatID::aac),
                                  double(frame->sample_rate), quint32(frame->ch_layout.nb_channels),
                                  bandReplication ? 2048U : 1024U};
}

} // namespace AudioParsing
