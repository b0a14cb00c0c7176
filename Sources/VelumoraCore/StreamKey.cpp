/*
 * Builds comparison keys from stream addresses. A shared helper checks the scheme and normalizes
 * host, port and path; the public functions differ in how they add the query: as the text writes
 * it, as the parsed address encodes it, or as a digest. An address the helper refuses has no key
 * and no identifier.
 */
#include "VelumoraCore/StreamKey.h"

#include <QCryptographicHash>

namespace {

// Everything of the key but the query.
std::optional<QString> keyWithoutQuery(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("icy"))
        return std::nullopt;
    const QString host = address.host(QUrl::FullyDecoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    QString key = host;
    // Both default ports go whatever the scheme, since the scheme is not part of the key.
    const int port = address.port();
    // The port is -1 when the address names none. Port 8000 stays, as in "host:8000/live".
    if (port >= 0 && port != 80 && port != 443)
        key += u':' + QString::number(port);
    QString path = address.path(QUrl::FullyDecoded);
    // Every trailing slash goes, so "/live//" becomes "/live" and a bare "/" leaves the host
    // alone.
    while (path.endsWith(u'/'))
        path.chop(1);
    key += path;
    return key;
}

} // namespace

namespace StreamKey {

std::optional<QString> of(const QString &address)
{
    const QUrl parsed(address, QUrl::StrictMode);
    if (address.isEmpty() || !parsed.isValid())
        return std::nullopt;
    std::optional<QString> key = keyWithoutQuery(parsed);
    if (!key)
        return std::nullopt;
    // The query runs from the first "?" to the fragment's "#"; neither may stand earlier in a
    // valid address.
    const qsizetype fragment = address.indexOf(u'#');
    const qsizetype question = address.indexOf(u'?');
    // A "?" after the "#" belongs to the fragment, which is not part of the key.
    if (question >= 0 && (fragment < 0 || question < fragment)) {
        const qsizetype end = fragment < 0 ? address.size() : fragment;
        // A lone "?" adds nothing, so it gives the same key as no query; otherwise the "?" is
        // copied along with the text.
        if (end > question + 1)
            *key += address.mid(question, end - question);
    }
    return key;
}

std::optional<QString> of(const QUrl &address)
{
    std::optional<QString> key = keyWithoutQuery(address);
    if (!key)
        return std::nullopt;
    if (address.hasQuery()) {
        const QString query = address.query(QUrl::FullyEncoded);
        if (!query.isEmpty())
            *key += u'?' + query;
    }
    return key;
}

std::optional<QString> temporaryStationID(const QUrl &address)
{
    std::optional<QString> key = keyWithoutQuery(address);
    if (!key)
        return std::nullopt;
    const QString query = address.hasQuery() ? address.query(QUrl::FullyEncoded) : QString();
    if (query.isEmpty())
        return QStringLiteral("url:") + *key;
    // Half of the 32-byte SHA-256 digest is kept, which makes the 32 hexadecimal digits.
    const QByteArray digest = QCryptographicHash::hash(query.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("url:") + *key + u'#' + QString::fromLatin1(digest.left(16).toHex());
}

} // namespace StreamKey
