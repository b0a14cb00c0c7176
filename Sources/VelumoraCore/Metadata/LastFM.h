#pragma once

// The requests of the Last.fm web service (version 2.0): its two addresses, the method signature,
// the signed form body and the parameters of the two track methods. Pure functions; the client
// sends what is built here.

#include "VelumoraCore/Metadata/PlayedTrack.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace LastFM {

// Parameter name to value. The map's own order plays no part: signature and body sort by name.
using Parameters = QMap<QString, QString>;

// Where every request is posted: the service's "/2.0/" address (https, compiled in).
[[nodiscard]] QUrl endpoint();

// The browser page on which the user lets the program use the account, for a token from
// auth.getToken: "api_key" then "token", each percent-encoded ("+" as %2B).
[[nodiscard]] QUrl authURL(const QString &apiKey, const QString &token);

// The method signature: every parameter but "format" and "callback", sorted by name, written as
// name and value one after another, the secret appended, as 32 lower-case hex digits of its MD5.
[[nodiscard]] QString signature(const Parameters &parameters, const QString &secret);

// The complete form body: the parameters with "api_sig" and "format"="json" set, sorted by name,
// each name and value percent-encoded as UTF-8 (only letters, digits and "-._~" stay as they are).
[[nodiscard]] QByteArray body(const Parameters &parameters, const QString &secret);

// "track.scrobble" for a played track: "method", "api_key", "sk", "artist", "track", "timestamp"
// (the start in whole seconds since 1970), "chosenByUser" = "0", and "album" and "duration" (whole
// seconds) when the details hold them. None for a track without an artist.
[[nodiscard]] std::optional<Parameters> scrobble(const PlayedTrack &track, const QString &apiKey, const QString &session);

// "track.updateNowPlaying": the same without "timestamp" and "chosenByUser".
[[nodiscard]] std::optional<Parameters> nowPlaying(const PlayedTrack &track, const QString &apiKey, const QString &session);

} // namespace LastFM
