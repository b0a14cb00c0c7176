/*
 * Header packets go in first, directly or unpacked from whole pages; the first one settles the
 * codec, and the third of a Vorbis stream triggers the building of FFmpeg's parser. After that a
 * page's length is the sum over the packets libogg completes from it: Opus packets are measured
 * from their first two bytes alone, Vorbis packets by the parser. Until the codec is recognised
 * and, for Vorbis, the parser exists, a page counts as 0 samples.
 */
#include "Platform/OggPacketDuration.h"

extern "C" {
#include <libavcodec/vorbis_parser.h>
}

#include <ogg/ogg.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Samples at 48 kHz of one Opus frame, by the configuration in the packet's first byte.
qint64 opusFrameSamples(unsigned char toc)
{
    // The upper five bits choose mode and length: 0xFC gives configuration 31, whose low two bits
    // pick the last entry of the last table, 960 samples or 20 ms.
    const int config = toc >> 3;
    if (config < 12)
        return std::array<qint64, 4>{480, 960, 1920, 2880}[size_t(config & 3)];
    if (config < 16)
        return (config & 1) ? 960 : 480;
    return std::array<qint64, 4>{120, 240, 480, 960}[size_t(config & 3)];
}

qint64 opusPacketSamples(const unsigned char *data, long size)
{
    if (size < 1)
        return 0;
    const int code = data[0] & 3;
    // Codes 0 to 2 fix the frame count; code 3 keeps it in the low six bits of a second byte.
    // Bytes 0xFF 0x03 mean three frames of 960, so 2880 samples. A code 3 packet of one byte
    // counts as 0.
    const qint64 frames = code == 0 ? 1 : code < 3 ? 2 : (size < 2 ? 0 : (data[1] & 0x3F));
    return frames * opusFrameSamples(data[0]);
}

void appendLacing(QByteArray &out, qsizetype length)
{
    // A byte below 255 ends the length, even when it is zero: 600 becomes 255, 255, 90 and 255
    // becomes 255, 0.
    for (; length >= 255; length -= 255)
        out.append(char(0xFF));
    out.append(char(length));
}

// The view points into bytes, so it holds only while they live unchanged. Whatever follows the
// header is taken as the body, so the caller must pass exactly one page.
bool viewPage(const QByteArray &bytes, ogg_page &page)
{
    if (bytes.size() < 27)
        return false;
    auto *data = reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData()));
    const long header = 27 + data[26];
    if (bytes.size() < header)
        return false;
    page = ogg_page{data, header, data + header, long(bytes.size() - header)};
    return true;
}

} // namespace

struct OggPacketDuration::Private {
    enum class Codec { unknown, vorbis, opus, other } codec = Codec::unknown;
    std::vector<QByteArray> headers;
    AVVorbisParseContext *vorbis = nullptr;
    ogg_stream_state headerStream{};
    bool headerStreamOpen = false;

    ~Private()
    {
        if (vorbis)
            av_vorbis_parse_free(&vorbis);
        if (headerStreamOpen)
            ogg_stream_clear(&headerStream);
    }

    // Needs all three headers. Should FFmpeg refuse them, the codec becomes other, which makes
    // later headers ignored and pages count 0.
    void makeVorbisParser()
    {
        // The three headers laced as FFmpeg's extradata: a count less one, two lengths, the packets.
        QByteArray extradata(1, char(2));
        appendLacing(extradata, headers[0].size());
        appendLacing(extradata, headers[1].size());
        for (const QByteArray &header : headers)
            extradata.append(header);
        vorbis = av_vorbis_parse_init(reinterpret_cast<const uint8_t *>(extradata.constData()), int(extradata.size()));
        if (!vorbis)
            codec = Codec::other;
    }

    qint64 packetSamples(const unsigned char *data, long size)
    {
        if (codec == Codec::opus)
            return opusPacketSamples(data, size);
        if (codec == Codec::vorbis && vorbis) {
            // A Vorbis packet's length depends also on the block size of the packet before, which
            // the parser remembers, so packets must pass through in stream order. Errors come back
            // negative and count as nothing.
            const int samples = av_vorbis_parse_frame(vorbis, data, int(size));
            return samples > 0 ? samples : 0;
        }
        return 0;
    }
};

OggPacketDuration::OggPacketDuration() : d(std::make_unique<Private>()) {}

OggPacketDuration::~OggPacketDuration() = default;

void OggPacketDuration::addHeader(const unsigned char *data, long size)
{
    if (d->codec == Private::Codec::other || d->vorbis)
        return;
    if (d->headers.empty()) {
        if (size >= 7 && data[0] == 1 && std::memcmp(data + 1, "vorbis", 6) == 0)
            d->codec = Private::Codec::vorbis;
        else if (size >= 8 && std::memcmp(data, "OpusHead", 8) == 0)
            d->codec = Private::Codec::opus;
        else
            d->codec = Private::Codec::other;
    }
    // Copied, because a packet taken from libogg lies in memory that the stream reuses.
    d->headers.emplace_back(reinterpret_cast<const char *>(data), qsizetype(size));
    if (d->codec == Private::Codec::vorbis && d->headers.size() == 3)
        d->makeVorbisParser();
}

void OggPacketDuration::addHeaderPage(const QByteArray &bytes)
{
    ogg_page page;
    if (!viewPage(bytes, page))
        return;
    // The stream outlives the call, so a header packet spread over several pages is joined. The
    // first page's serial number binds it, and pagein refuses pages of others.
    if (!d->headerStreamOpen) {
        ogg_stream_init(&d->headerStream, ogg_page_serialno(&page));
        d->headerStreamOpen = true;
    }
    if (ogg_stream_pagein(&d->headerStream, &page) != 0)
        return;
    ogg_packet packet;
    for (int status; (status = ogg_stream_packetout(&d->headerStream, &packet)) != 0;)
        if (status > 0)
            addHeader(packet.packet, packet.bytes);
}

qint64 OggPacketDuration::pageSamples(const QByteArray &bytes)
{
    ogg_page page;
    if (!viewPage(bytes, page) || (d->codec != Private::Codec::opus && !d->vorbis))
        return 0;
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    // A page seen on its own: a first packet begun before it is skipped as a hole.
    qint64 total = 0;
    if (ogg_stream_pagein(&stream, &page) == 0) {
        // Forgets the block size left by an earlier page, which need not be the neighbour of this
        // one.
        if (d->vorbis)
            av_vorbis_parse_reset(d->vorbis);
        ogg_packet packet;
        for (int status; (status = ogg_stream_packetout(&stream, &packet)) != 0;)
            if (status > 0)
                total += d->packetSamples(packet.packet, packet.bytes);
    }
    ogg_stream_clear(&stream);
    return total;
}
