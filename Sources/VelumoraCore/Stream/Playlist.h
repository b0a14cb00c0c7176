#pragma once

// Documents that name streams instead of being one: PLS, M3U, ASX, XSPF and HLS playlists.
// Stateless functions; none fails. What cannot be read gives no kind, no address or an empty list.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Playlist {

enum class Kind { pls, m3u, asx, xspf, hls };

// Address extensions that mark a playlist, lower-case.
[[nodiscard]] const QSet<QString> &extensions();

// Whether an answer should be collected as a playlist rather than played: by its content type,
// else by the extension of the address that answered. An empty content type counts as none.
[[nodiscard]] bool looksLikePlaylist(const QUrl &url, const std::optional<QString> &contentType);

// The kind of a collected text; the address's extension decides only when the text has no marker.
[[nodiscard]] std::optional<Kind> kind(const QString &text, const std::optional<QUrl> &url = std::nullopt);

// The stream addresses the text names, in order and without repeats. Relative entries are resolved
// against the base and kept only when they land on a stream scheme.
[[nodiscard]] QList<QUrl> streams(const QString &text, const std::optional<QUrl> &base = std::nullopt);

// Steps shared with the file import side.

// Cuts at every line break (LF, VT, FF, CR, U+0085, U+2028, U+2029; CR LF is one) and drops empty lines.
[[nodiscard]] QStringList lines(const QString &text);
[[nodiscard]] bool isLineBreak(QChar c);
// Removes blanks and tabs (not line breaks) from both ends.
[[nodiscard]] QString trimmedBlanks(QStringView text);
// "http", "https" or "icy", in any letter case.
[[nodiscard]] bool isStreamScheme(const QString &scheme);
// Parses an address the strict way the whole program does.
[[nodiscard]] std::optional<QUrl> parsedAddress(const QString &text);
// The lower-cased text after the last dot of the address's last path component, trailing slashes
// aside; also the codec guess's extension.
[[nodiscard]] QString pathExtension(const QUrl &url);
// One entry of a stream list as an address: absolute with a stream scheme, or relative to the base.
[[nodiscard]] std::optional<QUrl> resolve(const QString &entry, const std::optional<QUrl> &base);

} // namespace Playlist

[[nodiscard]] size_t qHash(Playlist::Kind kind, size_t seed = 0);
