#include "VelumoraCore/Metadata/TrackLinks.h"

#include "VelumoraCore/Metadata/QueryItems.h"

#include <QByteArray>

namespace {

const char appleMusicHost[] = "music.apple.com";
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
    // The page comes from a lookup's answer: only a secure page of Apple Music itself goes to the
    // browser, anything else (another scheme or host, a user name, a port) falls back to the search.
    if (details && details->appleMusic) {
        const QUrl &page = *details->appleMusic;
        if (page.isValid() && page.scheme() == QLatin1String("https") && page.host() == QLatin1String(appleMusicHost) &&
            page.userInfo().isEmpty() && page.port() == -1)
            return page;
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
