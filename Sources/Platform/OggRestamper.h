#pragma once

// Rewrites the granule positions of an Ogg file cut from a running stream so that they count
// from the file's start (each page's checksum made anew), as a player reads a file's length and
// times from them. Pages of a later link of a chain, which count from their own start, and header
// pages (position 0) pass unchanged.

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

class OggPacketDuration;

class OggRestamper {
public:
    // base: the stream's position just before the file's first audio page. Without one it is
    // learnt from the file's header pages and first audio page (that page's position less its
    // own samples), as for a file that begins where a recording joined a live stream.
    explicit OggRestamper(std::optional<qint64> base);
    ~OggRestamper();
    OggRestamper(const OggRestamper &) = delete;
    OggRestamper &operator=(const OggRestamper &) = delete;

    // The complete pages among the bytes so far, restamped; a page's start waits for its end.
    [[nodiscard]] QByteArray restamp(const QByteArray &bytes);
    // What is left of an incomplete last page, unchanged.
    [[nodiscard]] QByteArray flush();

private:
    std::optional<qint64> m_base;
    std::unique_ptr<OggPacketDuration> m_durations;
    QByteArray m_pending;
    long m_serial = -1;
    bool m_done = false; // a new link began: nothing more to change
};
