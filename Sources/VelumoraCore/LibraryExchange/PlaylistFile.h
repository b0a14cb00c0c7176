#pragma once

// Playlist files exchanged with the user: reading any supported format into entries, and the
// extended M3U export.

#include "VelumoraCore/LibraryExchange/PlaylistEntry.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/Stream/Playlist.h"
#include "VelumoraCore/Stream/PlaylistItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace Playlist {

// The text of a playlist file's bytes: UTF-8, UTF-16 or UTF-32 by byte-order mark; else UTF-8, with
// invalid bytes replaced, when the bytes hold valid multi-byte UTF-8 sequences at least as often as
// invalid bytes (a stray byte does not turn a UTF-8 file into another encoding); otherwise
// Windows-1251 when they hold Cyrillic words, else Latin-1.
[[nodiscard]] QString fileText(const QByteArray &bytes);

// The entries of an M3U, extended M3U, PLS, ASX, XSPF, WPL, SMIL or HLS file. Relative entries are
// never resolved; the base serves the extension test and the single entry of a remote HLS playlist.
[[nodiscard]] QList<PlaylistEntry> entries(const QString &text, const std::optional<QUrl> &base = std::nullopt);

// An extended M3U text: a title line and an address line for every stream of every station, so that
// reading it back gives one entry per station with all its mirrors. Line feeds end the lines.
[[nodiscard]] QString m3u(const QList<Station> &stations);

// Steps of the readers and the writer, public for tests.

// The name with every line break and other control character turned into a blank, so that it
// stays on its title line.
[[nodiscard]] QString m3uTitle(const QString &name);

// An absolute address with a stream scheme and a host, after trimming and "&amp;" decoding.
[[nodiscard]] std::optional<QUrl> resolveEntry(const QString &text);
// Neighbouring entries with the same title become one, with the addresses it lacked appended.
[[nodiscard]] QList<PlaylistEntry> merged(const QList<PlaylistEntry> &entries);

} // namespace Playlist
