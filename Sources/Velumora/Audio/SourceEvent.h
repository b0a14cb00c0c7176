#pragma once

// What a running source (a stream connection or the HLS client) tells its owner, in stream order.
// A source sends one head before any audio, then audio and metadata, and ends with one terminal
// event (a playlist, an HLS playlist or the end); a refused or failed attempt sends only the end.

#include "Velumora/Audio/SourceError.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

struct SourceEvent {
    // The stream answered with audio: the facts of its answer and the final address.
    struct Head {
        QString protocolName; // "HTTP/1.0", "ICY", or "HLS"
        qint64 statusCode = 0;
        std::optional<QString> contentType;
        std::optional<qint64> bitrate; // kbit/s
        std::optional<QString> stationName;
        std::optional<QString> icyName; // the "icy-name" header as sent
        std::optional<qint64> metaInterval;
        // Known to the source (the HLS client reads it from the segments); otherwise the owner
        // guesses it from the content type and the address.
        std::optional<StreamCodec> codec;
        QUrl url;
        bool operator==(const Head &) const = default;
    };
    // Audio bytes without chunk framing or metadata; never empty.
    struct Audio {
        QByteArray bytes;
        bool operator==(const Audio &) const = default;
    };
    // The fields of one complete, non-empty in-band metadata block ("StreamTitle" and the like;
    // the map itself may be empty).
    struct Metadata {
        QHash<QString, QString> fields;
        bool operator==(const Metadata &) const = default;
    };
    // Terminal: the answer was a playlist naming these stream addresses.
    struct Streams {
        QList<QUrl> urls;
        bool operator==(const Streams &) const = default;
    };
    // Terminal: the answer was an HLS playlist: its final address and whole text.
    struct HLSPlaylist {
        QUrl url;
        QString text;
        bool operator==(const HLSPlaylist &) const = default;
    };
    // Terminal: the stream is over; no error when the server closed an audio stream normally.
    struct End {
        std::optional<SourceError> error;
        bool operator==(const End &) const = default;
    };

    std::variant<Head, Audio, Metadata, Streams, HLSPlaylist, End> value;

    template <typename T>
    [[nodiscard]] const T *get() const
    {
        return std::get_if<T>(&value);
    }
    [[nodiscard]] bool isTerminal() const { return get<Streams>() || get<HLSPlaylist>() || get<End>(); }

    bool operator==(const SourceEvent &) const = default;
};
