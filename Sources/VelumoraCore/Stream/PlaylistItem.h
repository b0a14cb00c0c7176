#pragma once

// The one reader of each playlist format: it cuts a text into the addresses it names, as written,
// with what the format says about each. The stream side resolves and plays them
// (Playlist::streams); the file import side groups them into stations (Playlist::entries).

#include "VelumoraCore/Stream/Playlist.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct PlaylistItem {
    // Trimmed of blanks; XML entities decoded where the format's element text carries it.
    QString address;
    // The title the format gives this address (EXTINF, PLS "TitleN", the block's <title>), when
    // not empty.
    std::optional<QString> title;
    // PLS: N of "FileN", none when N is no decimal number. Other formats: none.
    std::optional<qint64> number;
    // The ASX <entry> or XSPF <track> the address belongs to, counted from 0; in the line formats
    // every address is a group of its own.
    qsizetype group = 0;

    bool operator==(const PlaylistItem &) const = default;
};

namespace Playlist {

// The items of a text of that kind, in text order. HLS gives none: its lines are segments, not
// stations.
[[nodiscard]] QList<PlaylistItem> items(const QString &text, Kind kind);

// SMIL and WPL: the "src" of every <media> tag.
[[nodiscard]] bool looksLikeMediaList(const QString &text);
[[nodiscard]] QList<PlaylistItem> mediaItems(const QString &text);

// The XML steps of the readers, public for tests.

// The content of every element (or, self-closing, every whole opening tag) of that name.
[[nodiscard]] QStringList blocks(const QString &text, const QString &element, bool selfClosing);
// The first value of the attribute in the text, or none.
[[nodiscard]] std::optional<QString> attribute(const QString &name, const QString &text);
// The trimmed, entity-decoded plain-text content of every element of that name.
[[nodiscard]] QStringList elementTexts(const QString &name, const QString &text);

// How many patterns the XML steps have compiled in this process. The readers compile theirs once,
// however many blocks a text has; the three steps above compile one per call.
[[nodiscard]] qint64 compiledPatternCount();

} // namespace Playlist
