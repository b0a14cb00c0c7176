#include "VelumoraCore/Metadata/LastFM.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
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
    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.first < b.first; });
    return pairs;
}

// Every byte but ASCII letters, digits and "-._~" is escaped, "+" included, so a form decoder
// reads a plus sign back as a plus sign and not as a blank.
QByteArray encoded(const QByteArray &text)
{
    return text.toPercentEncoding();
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
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString signature(const Parameters &parameters, const QString &secret)
{
    QByteArray text;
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
    signedParameters.insert(QStringLiteral("api_sig"), signature(parameters, secret));
    signedParameters.insert(QStringLiteral("format"), QStringLiteral("json"));
    QByteArrayList items;
    for (const Pair &pair : sortedPairs(signedParameters))
        items.append(encoded(pair.first) + '=' + encoded(pair.second));
    return items.join('&');
}

} // namespace LastFM
