#pragma once

// How many samples the audio packets of an Ogg Vorbis or Opus stream decode to, learnt from the
// stream's header packets. A recording that joins a live stream needs it: the first page it keeps
// carries the stream's running position, and only the page's own length tells where the file
// begins (the position before the page is that position less the page's samples).

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class OggPacketDuration {
public:
    OggPacketDuration();
    ~OggPacketDuration();
    OggPacketDuration(const OggPacketDuration &) = delete;
    OggPacketDuration &operator=(const OggPacketDuration &) = delete;

    // The stream's header packets, in order.
    void addHeader(const unsigned char *data, long size);
    // A page of header packets, whole (as the header pages a file begins with).
    void addHeaderPage(const QByteArray &page);
    // Samples per channel of the packets that end in this whole page; a packet continued from an
    // earlier page is not counted. 0 for a stream of another codec.
    [[nodiscard]] qint64 pageSamples(const QByteArray &page);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
