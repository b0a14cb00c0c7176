#pragma once

// Finds the Ogg pages of a stream that arrives in chunks of any size, for a recorder that must cut
// files only where a page begins and start every file with the header pages of its logical
// stream (a Vorbis, Opus or FLAC file without them cannot be decoded).
//
// For each chunk it lists the pages at which a file may begin: the first page of each logical
// stream (a new link of a chain) and every audio page of the stream's first logical stream. A page
// whose first byte arrived in an earlier chunk has a negative offset, as it is reported only once
// complete. Header pages other than the first are never places to cut.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <memory>

class OggPageScanner {
public:
    struct Page {
        // Of the page's first byte, from the start of the chunk just scanned.
        qsizetype offset = 0;
        // Samples per channel that the page completes (from its granule position).
        qint64 samples = 0;
        // The header pages to put before this page when a file starts at it; empty for the first
        // page of a logical stream, whose headers follow it.
        QByteArray headers;
        // The granule position the stream had reached before this page (0 for a stream's first
        // pages): what a file starting here takes off its pages' positions to start at zero.
        qint64 granuleBase = 0;

        bool operator==(const Page &) const = default;
    };

    OggPageScanner();
    ~OggPageScanner();
    OggPageScanner(const OggPageScanner &) = delete;
    OggPageScanner &operator=(const OggPageScanner &) = delete;

    [[nodiscard]] QList<Page> scan(const QByteArray &chunk);
    // Bytes kept back for the next chunk: a page not yet complete, from its first byte on. A page
    // reported later begins within them.
    [[nodiscard]] qsizetype pendingSize() const;
    // Of the current logical stream once its first header is read; 0 before.
    [[nodiscard]] int sampleRate() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
