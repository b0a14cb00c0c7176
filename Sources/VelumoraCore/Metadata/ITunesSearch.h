#pragma once

// The iTunes Search request for a track a station announces, and the choice of the song in the
// answer that really is that track. Stream titles are noisy, so both sides are reduced to
// matching keys before they are compared; no convincing song gives no details rather than a
// wrong cover. Pure functions: the track-lookup cache sends the request and keeps the answers.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace ITunesSearch {

// The service's search endpoint.
inline constexpr char endpoint[] = "https://itunes.apple.com/search";

// The search request for the track in the store of the region, or none for a track without an
// artist. The endpoint is only ever replaced by tests.
[[nodiscard]] std::optional<QUrl> url(const TrackInfo &track, const QString &country, const QUrl &endpoint = QUrl(QLatin1String(ITunesSearch::endpoint)));

// The details of the first song in the answer that matches the track; none when there is no
// artist, no match, or the answer does not decode.
[[nodiscard]] std::optional<TrackDetails> details(const QByteArray &body, const TrackInfo &track);
// The same, telling an answer that does not decode (an error) from one without a match (none).
[[nodiscard]] Expected<std::optional<TrackDetails>, JsonError> match(const QByteArray &body, const TrackInfo &track);

// The text without bracketed parts, featuring credits and extra blanks.
[[nodiscard]] QString clean(const QString &text);
// Its matching key: "&" as "and", cleaned, folded, letters, marks and numbers only.
[[nodiscard]] QString key(const QString &text);

} // namespace ITunesSearch
