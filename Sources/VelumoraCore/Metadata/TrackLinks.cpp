#include "VelumoraCore/Metadata/TrackLinks.h"

#include "VelumoraCore/Metadata/QueryItems.h"

#include <QByteArray>

namespace {

const char appleMusicSearch[] = "https://music.apple.com/search";
const char spotifySearch[] = "https://open.spotify.com/search/";
const char youTubeResults[] = "https://www.youtube.com/results";

QUrl queryItemLink(const char *page, const char *key, const QString &text)
{
    return QueryItems::withQuery(QUrl(QLatin1String(page)), {{QLatin1String(key), text}});
}

} // namespace

namespace TrackLinks {

QString searchText(const TrackInfo &track)
{
    if (track.artist)
        return *track.artist + u' ' + track.title;
    return track.title;
}

QUrl appleMusic(const TrackInfo &track, const std::optional<TrackDetails> &details)
{
    if (details && details->appleMusic) {
        const QString scheme = details->appleMusic->scheme();
        // Only a web page goes to the browser; a link of another scheme falls back to the search.
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            return *details->appleMusic;
    }
    return queryItemLink(appleMusicSearch, "term", searchText(track));
}

QUrl spotify(const TrackInfo &track)
{
    // Path characters less the slash; "+" is encoded too, so no service reads it as a blank.
    const QByteArray encoded = track.display().toUtf8().toPercentEncoding("!$&'()*,;=:@");
    return QUrl::fromEncoded(QByteArray(spotifySearch) + encoded, QUrl::StrictMode);
}

QUrl youTube(const TrackInfo &track)
{
    return queryItemLink(youTubeResults, "search_query", searchText(track));
}

} // namespace TrackLinks
