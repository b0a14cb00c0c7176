// Ogg pages through libogg: the first Vorbis, Opus or FLAC stream of each link of a chain, its
// header packets as the decoder's setup, and its audio packets.

#include "Platform/AudioParserBackend.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace AudioParsing {

namespace {

enum class Codec { none, vorbis, opus, flac };

// Puts the value together byte by byte, so neither alignment nor the machine's byte order matters:
// 44 AC 00 00 gives 0xAC44, which is 44100.
quint32 readLE32(const uchar *bytes)
{
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

// The minimum sizes also protect reportFormat(), which reads the first header at fixed offsets
// without checking again. For FLAC, 51 is the 17 bytes before the stream information plus its 34
// bytes.
Codec identify(const ogg_packet &packet)
{
    const auto *data = packet.packet;
    const long size = packet.bytes;
    if (size >= 30 && data[0] == 1 && std::memcmp(data + 1, "vorbis", 6) == 0)
        return Codec::vorbis;
    if (size >= 19 && std::memcmp(data, "OpusHead", 8) == 0)
        return Codec::opus;
    if (size >= 51 && data[0] == 0x7F && std::memcmp(data + 1, "FLAC", 4) == 0 && std::memcmp(data + 9, "fLaC", 4) == 0
        && (data[13] & 0x7F) == 0)
        return Codec::flac;
    return Codec::none;
}

// Xiph lacing of the three Vorbis headers, the setup FFmpeg's Vorbis decoder reads.
QByteArray xiphLaced(const QList<QByteArray> &headers)
{
    // The first byte is the number of headers less one, so 2 for three. Sizes follow for all but
    // the last header, whose size is what remains. A size of 600 is written as 255, 255, 90, and
    // one of exactly 255 as 255, 0, since a byte below 255 ends the number.
    QByteArray laced(1, char(headers.size() - 1));
    for (qsizetype i = 0; i + 1 < headers.size(); ++i) {
        qsizetype size = headers[i].size();
        for (; size >= 255; size -= 255)
            laced.append(char(0xFF));
        laced.append(char(size));
    }
    for (const QByteArray &header : headers)
        laced.append(header);
    return laced;
}

// Bytes go through m_sync to become pages, and the pages of the chosen serial number go through
// m_stream to become packets. For each link the sink is told the format, possibly an empty one,
// before it gets audio packets. Copying is disabled because both libogg states own memory that
// would be freed twice.
class OggReader final : public Backend {
public:
    OggReader() { ogg_sync_init(&m_sync); }
    ~OggReader() override
    {
        endStream();
        ogg_sync_clear(&m_sync);
    }
    OggReader(const OggReader &) = delete;
    OggReader &operator=(const OggReader &) = delete;

    void parse(const uchar *bytes, qsizetype size, Sink &sink) override
    {
        while (size > 0) {
            // Input is fed in pieces of at most 1 MiB and the pages are read after each, so a
            // large block does not pile up inside libogg.
            const long chunk = long(std::min<qsizetype>(size, 1 << 20));
            char *buffer = ogg_sync_buffer(&m_sync, chunk);
            if (!buffer)
                return;
            std::memcpy(buffer, bytes, std::size_t(chunk));
            ogg_sync_wrote(&m_sync, chunk);
            bytes += chunk;
            size -= chunk;
            readPages(sink);
        }
    }

    void flush(Sink &) override {}

private:
    void readPages(Sink &sink)
    {
        ogg_page page;
        for (;;) {
            // Zero means more bytes are needed, a negative result is the number of bytes skipped
            // to find a page, and a positive one is a complete page. The page points into m_sync's
            // buffer, so it must be used before more data is written there.
            const long result = ogg_sync_pageseek(&m_sync, &page);
            if (result == 0)
                return;
            if (result < 0) {
                sink.junkSkipped(-result);
                continue;
            }
            handlePage(page, sink);
        }
    }

    void handlePage(ogg_page &page, Sink &sink)
    {
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            // Several first pages in a row belong to one link, so only the first of them resets
            // the state. The later ones are tried only while no stream has been chosen.
            if (!m_inHeaderGroup) {
                // A new link of the chain: a new stream, new headers, a new decoder.
                endStream();
                m_inHeaderGroup = true;
                m_reported = false;
            }
            if (!m_hasStream)
                tryStream(page, serial);
            else if (serial == m_serial)
                readPackets(page, sink);
            return;
        }
        if (m_inHeaderGroup) {
            m_inHeaderGroup = false;
            // The first data page ends the search: if no stream was recognised, an empty format
            // says so, once for the link.
            if (!m_hasStream && !m_reported) {
                m_reported = true;
                sink.formatFound(FoundFormat{});
            }
        }
        if (m_hasStream && serial == m_serial)
            readPackets(page, sink);
        else if (!m_reported)
            sink.junkSkipped(page.header_len + page.body_len);
    }

    void tryStream(ogg_page &page, int serial)
    {
        ogg_stream_init(&m_stream, serial);
        ogg_packet packet;
        if (ogg_stream_pagein(&m_stream, &page) == 0 && ogg_stream_packetout(&m_stream, &packet) == 1) {
            const Codec codec = identify(packet);
            if (codec != Codec::none) {
                m_hasStream = true;
                m_serial = serial;
                m_codec = codec;
                // The bytes are copied because the packet points into libogg's memory, which later
                // calls reuse. On this path m_stream stays initialised and endStream() clears it;
                // on the others it is cleared below.
                m_headers = {QByteArray(reinterpret_cast<const char *>(packet.packet), packet.bytes)};
                return;
            }
        }
        ogg_stream_clear(&m_stream);
    }

    void readPackets(ogg_page &page, Sink &sink)
    {
        if (ogg_stream_pagein(&m_stream, &page) != 0)
            return;
        ogg_packet packet;
        for (;;) {
            const int result = ogg_stream_packetout(&m_stream, &packet);
            if (result == 0)
                break;
            if (result < 0)
                continue; // a gap: the stream goes on after it
            handlePacket(packet, sink);
        }
        if (ogg_page_eos(&page))
            m_inHeaderGroup = false;
    }

    void handlePacket(const ogg_packet &packet, Sink &sink)
    {
        // Besides skipping empty packets, this lets isHeader() read the first byte without a
        // check.
        if (packet.bytes <= 0)
            return;
        if (!m_reported) {
            if (!isHeader(packet)) {
                reportFormat(sink);
                // For FLAC the packet that ends the headers is already the first audio frame, so
                // it goes on to packetFound below.
                if (m_codec != Codec::flac)
                    return;
            } else {
                m_headers.append(QByteArray(reinterpret_cast<const char *>(packet.packet), packet.bytes));
                if (headersComplete())
                    reportFormat(sink);
                return;
            }
        }
        if (m_format)
            sink.packetFound(packet.packet, packet.bytes, 0);
    }

    // Vorbis headers start with the odd types 1, 3 and 5, while audio packets have the lowest bit
    // clear. A FLAC frame starts with the sync byte 0xFF, which no valid metadata block does.
    [[nodiscard]] bool isHeader(const ogg_packet &packet) const
    {
        switch (m_codec) {
        case Codec::vorbis:
            return (packet.packet[0] & 1) == 1;
        case Codec::opus:
            return packet.bytes >= 8 && std::memcmp(packet.packet, "OpusTags", 8) == 0;
        case Codec::flac:
            return packet.packet[0] != 0xFF;
        case Codec::none:
            break;
        }
        return false;
    }

    [[nodiscard]] bool headersComplete() const
    {
        switch (m_codec) {
        case Codec::vorbis:
            return m_headers.size() >= 3;
        case Codec::opus:
            return m_headers.size() >= 2;
        case Codec::flac: // headers end with the first frame
        case Codec::none:
            break;
        }
        return false;
    }

    void reportFormat(Sink &sink)
    {
        m_reported = true;
        FoundFormat format;
        const auto *head = reinterpret_cast<const uchar *>(m_headers.first().constData());
        switch (m_codec) {
        case Codec::vorbis:
            if (m_headers.size() == 3 && m_headers[1].startsWith("\x03vorbis") && m_headers[2].startsWith("\x05vorbis")) {
                format.description = AudioStreamDescription{AudioFormatID::vorbis, double(readLE32(head + 12)), head[11], 0};
                format.magicCookie = xiphLaced(m_headers);
            }
            break;
        case Codec::opus:
            // Opus always decodes at 48 kHz; the header's rate only tells what was encoded.
            format.description = AudioStreamDescription{AudioFormatID::opus, 48000, head[9], 0};
            format.magicCookie = m_headers.first();
            break;
        case Codec::flac: {
            const uchar *info = head + 17;
            const quint32 minimumBlock = (info[0] << 8) | info[1];
            const quint32 maximumBlock = (info[2] << 8) | info[3];
            // The rate is 20 bits across three bytes: 0A C4 42 gives 0xA000 + 0xC40 + 4, which is
            // 44100. The last byte also holds the channels less one: 0x42 shifted right by one and
            // masked with 7 is 1, so two channels.
            const quint32 rate = (quint32(info[10]) << 12) | (info[11] << 4) | (info[12] >> 4);
            format.description = AudioStreamDescription{AudioFormatID::flac, double(rate), quint32((info[12] >> 1) & 7) + 1,
                                                        minimumBlock == maximumBlock ? maximumBlock : 0};
            // The largest frame size is a 24-bit field, capped here: 100000 becomes 65536.
            format.packetSizeUpperBound = std::min<quint32>((quint32(info[7]) << 16) | (info[8] << 8) | info[9], 65536);
            format.magicCookie = m_headers.first().mid(17, 34);
            break;
        }
        case Codec::none:
            break;
        }
        // Taken before the format is moved away. When it is false, the link's packets are dropped
        // in handlePacket().
        m_format = format.description.has_value();
        sink.formatFound(std::move(format));
    }

    // m_sync is left alone, because it may already hold bytes of the next link. m_serial keeps its
    // old value, which is why it is compared only while m_hasStream is true.
    void endStream()
    {
        if (m_hasStream)
            ogg_stream_clear(&m_stream);
        m_hasStream = false;
        m_format = false;
        m_codec = Codec::none;
        m_headers.clear();
    }

    ogg_sync_state m_sync{};
    // Initialised only while m_hasStream is true, apart from the attempt inside tryStream().
    ogg_stream_state m_stream{};
    bool m_hasStream = false;
    int m_serial = 0;
    Codec m_codec = Codec::none;
    QList<QByteArray> m_headers;
    // Between the first page of a link and its first data page, where the streams begin.
    bool m_inHeaderGroup = false;
    // The format of the current link was told (found or refused).
    bool m_reported = false;
    bool m_format = false;
};

} // namespace

std::unique_ptr<Backend> makeOggReader()
{
    return std::make_unique<OggReader>();
}

} // namespace AudioParsing
