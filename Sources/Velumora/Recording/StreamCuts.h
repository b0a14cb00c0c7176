#pragma once

// Where a recording may cut the stream of one connection: MP3 and ADTS frame starts, or the Ogg
// pages at which a file can begin (with the header pages such a file must start with). Streams of
// other codecs have none, and are cut where their chunks meet.

#include "VelumoraCore/Recording/AudioFrameScanner.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

class OggPageScanner;

class StreamCuts {
public:
    // What a file that starts at a cut must begin with, and how its Ogg pages are restamped.
    struct Lead {
        QByteArray headers; // an Ogg stream's header pages, a FLAC stream's metadata
        qint64 granuleBase = 0;
        bool operator==(const Lead &) const = default;
    };

    struct Cut {
        // From the start of the chunk just scanned; negative when the unit began in an earlier one.
        qint64 offset = 0;
        qint64 samples = 0; // per channel
        // What a file starting here must begin with (an Ogg stream's header pages), else nothing.
        Lead lead;
    };

    // None for codecs without cut points (FLAC, unknown).
    [[nodiscard]] static std::unique_ptr<StreamCuts> forCodec(StreamCodec codec);
    ~StreamCuts();
    StreamCuts(const StreamCuts &) = delete;
    StreamCuts &operator=(const StreamCuts &) = delete;

    [[nodiscard]] QList<Cut> scan(const QByteArray &chunk);
    // Bytes at the end of the chunks so far that are no whole unit yet: a unit not yet found, or
    // the start of one whose end has not arrived. A file cut where the chunks stop ends whole.
    [[nodiscard]] qsizetype pendingSize() const;
    // Of the last unit found; 0 before.
    [[nodiscard]] qint64 sampleRate() const;

private:
    StreamCuts() = default;
    std::optional<AudioFrameScanner> m_frames;
    std::unique_ptr<OggPageScanner> m_pages;
};
