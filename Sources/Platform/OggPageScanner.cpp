#include "Platform/OggPageScanner.h"

#include "Platform/OggPacketDuration.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace {

quint32 readLE32(const unsigned char *bytes)
{
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

QByteArray pageBytes(const ogg_page &page)
{
    QByteArray bytes(reinterpret_cast<const char *>(page.header), page.header_len);
    bytes.append(reinterpret_cast<const char *>(page.body), page.body_len);
    return bytes;
}

} // namespace

struct OggPageScanner::Private {
    ogg_sync_state sync{};
    // The first logical stream of the current link, while its header packets are read.
    ogg_stream_state stream{};
    bool streamOpen = false;
    long serial = -1;
    bool inHeaders = false;
    // Header packets the stream needs; 0 while unknown (then the first page with audio ends them).
    int headersNeeded = 0;
    int headersSeen = 0;
    QByteArray headers;
    qint64 lastGranule = 0;
    // The stream's position before its first audio page is not known yet: a stream joined
    // mid-way starts at its running position, which only the page's own length tells.
    bool firstAudio = false;
    std::unique_ptr<OggPacketDuration> durations;
    int sampleRate = 0;
    // Bytes handed to the sync layer, and bytes it has passed over (as pages or as junk).
    qint64 fed = 0;
    qint64 consumed = 0;

    void closeStream()
    {
        if (streamOpen)
            ogg_stream_clear(&stream);
        streamOpen = false;
    }

    void readHeaderPacket(const ogg_packet &packet)
    {
        const auto *data = packet.packet;
        const long size = packet.bytes;
        if (durations)
            durations->addHeader(data, size);
        if (headersSeen == 0) {
            if (size >= 30 && data[0] == 1 && std::memcmp(data + 1, "vorbis", 6) == 0) {
                headersNeeded = 3;
                sampleRate = int(readLE32(data + 12));
            } else if (size >= 19 && std::memcmp(data, "OpusHead", 8) == 0) {
                headersNeeded = 2;
                sampleRate = 48000; // Opus granules always count at 48 kHz
            } else if (size >= 30 && data[0] == 0x7F && std::memcmp(data + 1, "FLAC", 4) == 0) {
                headersNeeded = 1 + ((int(data[7]) << 8) | int(data[8]));
                // STREAMINFO follows "fLaC" and its block header; the rate is its first 20 bits at 10.
                sampleRate = (int(data[27]) << 12) | (int(data[28]) << 4) | (int(data[29]) >> 4);
            }
        }
        ++headersSeen;
    }
};

OggPageScanner::OggPageScanner() : d(std::make_unique<Private>())
{
    ogg_sync_init(&d->sync);
}

OggPageScanner::~OggPageScanner()
{
    d->closeStream();
    ogg_sync_clear(&d->sync);
}

qsizetype OggPageScanner::pendingSize() const
{
    return qsizetype(d->fed - d->consumed);
}

int OggPageScanner::sampleRate() const
{
    return d->sampleRate;
}

QList<OggPageScanner::Page> OggPageScanner::scan(const QByteArray &chunk)
{
    QList<Page> pages;
    const qint64 chunkStart = d->fed;
    if (!chunk.isEmpty()) {
        char *buffer = ogg_sync_buffer(&d->sync, long(chunk.size()));
        if (!buffer)
            return pages;
        std::memcpy(buffer, chunk.constData(), size_t(chunk.size()));
        ogg_sync_wrote(&d->sync, long(chunk.size()));
        d->fed += chunk.size();
    }
    ogg_page page;
    for (;;) {
        const long found = ogg_sync_pageseek(&d->sync, &page);
        if (found == 0)
            break;
        const qint64 start = d->consumed;
        d->consumed += found < 0 ? -found : found;
        if (found < 0)
            continue; // bytes that are no page
        const long serial = ogg_page_serialno(&page);
        const qint64 granule = ogg_page_granulepos(&page);
        const qsizetype offset = qsizetype(start - chunkStart);
        if (ogg_page_bos(&page)) {
            if (d->inHeaders && d->serial != serial) {
                // Another stream multiplexed into this link: its pages go with the headers.
                d->headers.append(pageBytes(page));
                continue;
            }
            // A new link of a chain (or the first): a file may begin here, with what follows.
            d->closeStream();
            ogg_stream_init(&d->stream, int(serial));
            d->streamOpen = true;
            d->serial = serial;
            d->inHeaders = true;
            d->headersNeeded = 0;
            d->headersSeen = 0;
            d->headers = pageBytes(page);
            d->lastGranule = 0;
            d->firstAudio = true;
            d->durations = std::make_unique<OggPacketDuration>();
            pages.append(Page{offset, 0, QByteArray(), 0});
        } else if (d->inHeaders) {
            if (serial != d->serial) {
                d->headers.append(pageBytes(page));
                continue;
            }
            if (d->headersNeeded == 0 && granule > 0) {
                // A stream of unknown kind: its headers end where audio with a position begins.
                d->inHeaders = false;
                d->closeStream();
            } else {
                d->headers.append(pageBytes(page));
            }
        } else if (serial != d->serial) {
            continue; // another stream of the link: never a place to cut
        }
        if (d->inHeaders && d->streamOpen && serial == d->serial) {
            ogg_stream_pagein(&d->stream, &page);
            ogg_packet packet;
            while (d->headersNeeded == 0 || d->headersSeen < d->headersNeeded) {
                if (ogg_stream_packetout(&d->stream, &packet) != 1)
                    break;
                d->readHeaderPacket(packet);
            }
            if (d->headersNeeded > 0 && d->headersSeen >= d->headersNeeded) {
                d->inHeaders = false;
                d->closeStream();
                if (granule > 0)
                    d->lastGranule = granule;
            }
            continue;
        }
        if (serial != d->serial)
            continue;
        // An audio page of the stream.
        qint64 samples = 0;
        if (d->firstAudio && granule > 0) {
            d->firstAudio = false;
            const qint64 own = d->durations ? d->durations->pageSamples(pageBytes(page)) : 0;
            if (own > 0)
                d->lastGranule = std::max<qint64>(d->lastGranule, granule - own);
        }
        const qint64 base = d->lastGranule;
        if (granule >= 0) {
            samples = granule > d->lastGranule ? granule - d->lastGranule : 0;
            d->lastGranule = granule;
        }
        pages.append(Page{offset, samples, d->headers, base});
    }
    return pages;
}
