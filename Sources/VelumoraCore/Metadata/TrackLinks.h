#pragma once

// Web links that find a track in Apple Music, Spotify and YouTube; the history rows and the
// recognition popover open them in the browser.

#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace TrackLinks {

// The track's own Apple Music page when the details name one on https://music.apple.com,
// otherwise a search for it.
[[nodiscard]] QUrl appleMusic(const TrackInfo &track, const std::optional<TrackDetails> &details);
// A search for the track's display text.
[[nodiscard]] QUrl spotify(const TrackInfo &track);
[[nodiscard]] QUrl youTube(const TrackInfo &track);

// The text searched for in Apple Music and YouTube: "artist title", or the title alone.
[[nodiscard]] QString searchText(const TrackInfo &track);

} // namespace TrackLinks
