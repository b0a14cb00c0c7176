#pragma once

// Reading HTTP Live Streaming playlists: the master playlist with its variant streams and audio
// renditions, the media playlist with its segments, and the rules that pick the one stream to play
// and the segment where playback starts. Pure functions; what cannot be read gives no document.

#include "VelumoraCore/Stream/StreamCodec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace HLS {

// One stream of a master playlist.
struct Variant {
    QUrl url;              // resolved against the playlist's address
    qint64 bandwidth = 0;  // bits per second: AVERAGE-BANDWIDTH, else BANDWIDTH, else 0
    std::optional<QString> codecs; // the CODECS attribute as written, quotes removed

    // No CODECS, or only audio codecs in it.
    [[nodiscard]] bool isAudioOnly() const;

    bool operator==(const Variant &) const = default;
};

struct Segment {
    QUrl url;
    double duration = 0; // seconds; 0 when the EXTINF value is not a number
    qint64 sequence = 0;
    bool discontinuity = false; // a discontinuity tag stood before it

    bool operator==(const Segment &) const = default;
};

struct MediaPlaylist {
    double targetDuration = 6; // seconds
    qint64 mediaSequence = 0;
    QList<Segment> segments;
    bool ended = false;
    bool encrypted = false;
    bool fragmentedMP4 = false;

    bool operator==(const MediaPlaylist &) const = default;
};

struct MasterPlaylist {
    QList<Variant> variants;
    QList<QUrl> audio; // audio renditions, the default ones first

    bool operator==(const MasterPlaylist &) const = default;
};

using Document = std::variant<MasterPlaylist, MediaPlaylist>;

// The document a playlist text holds, with relative addresses resolved against base. A media
// playlist whose sequence numbers would reach the ends of the 64-bit range gives no document, so
// that the client's sequence arithmetic can never overflow.
[[nodiscard]] std::optional<Document> parse(const QString &text, const QUrl &base);

// Whether a text is an HLS playlist, as the playlist sniffing tells it with no address.
[[nodiscard]] bool isPlaylist(const QString &text);

// The address to play from a master playlist: an audio-only variant of at most 512 kbit/s, else
// the leanest audio-only one, else the first audio rendition, else the leanest variant.
[[nodiscard]] std::optional<QUrl> preferredStream(const QList<Variant> &variants, const QList<QUrl> &audio);

// Bits per second as kilobits per second, rounded half away from zero; none below 1.
[[nodiscard]] std::optional<qint64> kilobits(qint64 bandwidth);

// Where playback starts: the first segment of an ended playlist, the third from the end of a live one.
[[nodiscard]] qsizetype startIndex(const MediaPlaylist &playlist);

// The first codec of a CODECS text that the program can name; unknown for none.
[[nodiscard]] StreamCodec codec(const std::optional<QString> &codecs);

// An attribute list (the text after a tag's colon): upper-case names to values, quotes removed.
[[nodiscard]] QHash<QString, QString> attributes(const QString &text);

// Numbers as playlists write them, independent of the locale. Only finite decimal numbers read:
// "inf", "nan", hexadecimal floats and surrounding blanks do not.
[[nodiscard]] std::optional<double> readDouble(QStringView text);
[[nodiscard]] std::optional<qint64> readInteger(QStringView text);

} // namespace HLS
