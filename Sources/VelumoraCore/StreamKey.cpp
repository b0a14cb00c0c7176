#include "VelumoraCore/StreamKey.h"

namespace StreamKey {

std::optional<QString> of(const QUrl &address)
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
    if (port >= 0 && port != 80 && port != 443)
        key += u':' + QString::number(port);
    QString path = address.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    key += path;
    if (address.hasQuery()) {
        const QString query = address.query(QUrl::FullyEncoded);
        if (!query.isEmpty())
            key += u'?' + query;
    }
    return key;
}

} // namespace StreamKey
