#pragma once

// What a running source tells its owner, in stream order, as the engine and the probe read it.
// A source sends one head before any audio, then audio and metadata, and ends with one terminal
// event (a playlist, an HLS playlist or the end); a refused or failed attempt sends only the end.

#include "Velumora/Audio/StreamError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

struct SourceEvent {
    // The stream answered with audio: the facts of its response head and the final address.
    struct Head {
        QString protocolName; // "HTTP" or "ICY"
        qint64 statusCode = 0;
        std::optional<QString> contentType;
        std::optional<qint64> bitrate; // kbit/s
        std::optional<QString> stationName;
        std::optional<QString> icyName; // the "icy-name" header as sent
        std::optional<qint64> metaInterval;
        QUrl url;
        bool operator==(const Head &) const = default;
    };
    // Audio bytes with any in-band metadata removed; never empty.
    struct Audio {
        QByteArray bytes;
        bool operator==(const Audio &) const = default;
    };
    // One in-band metadata block ("StreamTitle" and the like).
    struct Metadata {
        QHash<QString, QString> fields;
        bool operator==(const Metadata &) const = default;
    };
    // The answer was a playlist naming these stream addresses (terminal).
    struct Streams {
        QList<QUrl> urls;
        bool operator==(const Streams &) const = default;
    };
    // The answer was an HLS playlist: its final address and whole text (terminal).
    struct HLSPlaylist {
        QUrl url;
        QString text;
        bool operator==(const HLSPlaylist &) const = default;
    };
    // The stream is over (terminal); no error when the server closed an audio stream normally.
    struct End {
        std::optional<StreamError> error;
        bool operator==(const End &) const = default;
    };

    std::variant<Head, Audio, Metadata, Streams, HLSPlaylist, End> value;

    bool operator==(const SourceEvent &) const = default;
};
