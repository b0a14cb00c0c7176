/*
 * Builds signed form bodies, the authorisation address and the parameter sets for the two track
 * methods. A parameter set from scrobble or nowPlaying is still unsigned; body adds the signature
 * and the answer format and encodes the result. Signing and encoding share one sorting step but
 * work on different text: the signature covers the raw UTF-8, the body the percent-encoded form.
 */
#include "VelumoraCore/Metadata/LastFM.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr char endpointAddress[] = "https://ws.audioscrobbler.com/2.0/";
constexpr char authAddress[] = "https://www.last.fm/api/auth/";

using Pair = std::pair<QByteArray, QByteArray>;

// UTF-8 names sorted bytewise, which is the order of their code points.
QList<Pair> sortedPairs(const LastFM::Parameters &parameters)
{
    QList<Pair> pairs;
    pairs.reserve(parameters.size());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs.append({it.key().toUtf8(), it.value().toUtf8()});
    // The map orders its keys by UTF-16 units, which differs from byte order when surrogate pairs
    // occur: U+1F600 comes before U+FF01 there, but after it in UTF-8.
    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.first < b.first; });
    return pairs;
}

// Every byte but ASCII letters, digits and "-._~" is escaped, "+" included, so a form decoder
// reads a plus sign back as a plus sign and not as a blank.
QByteArray encoded(const QByteArray &text)
{
    return text.toPercentEncoding();
}

// Whole seconds, the fraction cut toward zero; none for a length no integer holds.
std::optional<qint64> wholeSeconds(double seconds)
{
    // The limit lies just under the largest qint64, about 9.22e18. Converting a double outside the
    // integer's range is undefined, so this check must come before the cast.
    if (!std::isfinite(seconds) || std::abs(seconds) >= 9.0e18)
        return std::nullopt;
    return qint64(std::trunc(seconds));
}

// Holds what both track methods have in common. Without an artist there is no parameter set at
// all, and callers pass that none on.
std::optional<LastFM::Parameters> trackParameters(const char *method, const PlayedTrack &track, const QString &apiKey,
                                                  const QString &session)
{
    if (!track.artist)
        return std::nullopt;
    LastFM::Parameters parameters{
        {QStringLiteral("method"), QLatin1String(method)},
        {QStringLiteral("api_key"), apiKey},
        {QStringLiteral("sk"), session},
        {QStringLiteral("artist"), *track.artist},
        {QStringLiteral("track"), track.title},
    };
    if (track.details) {
        if (track.details->album)
            parameters.insert(QStringLiteral("album"), *track.details->album);
        // A length of 215.9 seconds is sent as "215". A missing or unrepresentable length leaves
        // the parameter out, and the rest still goes.
        if (track.details->duration)
            if (const auto seconds = wholeSeconds(*track.details->duration))
                parameters.insert(QStringLiteral("duration"), QString::number(*seconds));
    }
    return parameters;
}

} // namespace

namespace LastFM {

QUrl endpoint()
{
    static const QUrl url(QString::fromLatin1(endpointAddress), QUrl::StrictMode);
    return url;
}

QUrl authURL(const QString &apiKey, const QString &token)
{
    QUrl url(QString::fromLatin1(authAddress), QUrl::StrictMode);
    const QByteArray query = "api_key=" + encoded(apiKey.toUtf8()) + "&token=" + encoded(token.toUtf8());
    // Both values are percent-encoded already. Passing the query as decoded text would escape the
    // percent signs again and turn "%2B" into "%252B".
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString signature(const Parameters &parameters, const QString &secret)
{
    QByteArray text;
    // With a=1, b=2 and the secret "x" the hashed text is "a1b2x", with no separators and no
    // escaping.
    for (const Pair &pair : sortedPairs(parameters)) {
        if (pair.first == "format" || pair.first == "callback")
            continue;
        text += pair.first;
        text += pair.second;
    }
    text += secret.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QByteArray body(const Parameters &parameters, const QString &secret)
{
    Parameters signedParameters = parameters;
    // The signature is computed from the caller's parameters, before its own entry joins the copy;
    // the server could not reproduce a signature that covered itself.
    signedParameters.insert(QStringLiteral("api_sig"), signature(parameters, secret));
    signedParameters.insert(QStringLiteral("format"), QStringLiteral("json"));
    QByteArrayList items;
    for (const Pair &pair : sortedPairs(signedParameters))
        items.append(encoded(pair.first) + '=' + encoded(pair.second));
    return items.join('&');
}

std::optional<Parameters> scrobble(const PlayedTrack &track, const QString &apiKey, const QString &session)
{
    // The start time and the choice flag are added here, since nowPlaying sends neither.
    auto parameters = trackParameters("track.scrobble", track, apiKey, session);
    if (parameters) {
        // Integer division cuts toward zero, also before 1970.
        parameters->insert(QStringLiteral("timestamp"), QString::number(track.started.toMSecsSinceEpoch() / 1000));
        parameters->insert(QStringLiteral("chosenByUser"), QStringLiteral("0"));
    }
    return parameters;
}

std::optional<Parameters> nowPlaying(const PlayedTrack &track, const QString &apiKey, const QString &session)
{
    return trackParameters("track.updateNowPlaying", track, apiKey, session);
}

} // namespace LastFM
