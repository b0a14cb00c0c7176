#pragma once

// Rewrites the granule positions of an Ogg file cut from a running stream so that they count
// from the file's start (each page's checksum made anew), as a player reads a file's length and
// times from them. Pages of a later link of a chain, which count from their own start, and header
// pages (position 0) pass unchanged.

#include <QByteArray>
#include <QtGlobal>

class OggRestamper {
public:
    // base: the stream's position just before the file's first audio page.
    explicit OggRestamper(qint64 base) : m_base(base) {}

    // The complete pages among the bytes so far, restamped; a page's start waits for its end.
    [[nodiscard]] QByteArray restamp(const QByteArray &bytes);
    // What is left of an incomplete last page, unchanged.
    [[nodiscard]] QByteArray flush();

private:
    qint64 m_base;
    QByteArray m_pending;
    long m_serial = -1;
    bool m_done = false; // a new link began: nothing more to change
};
