/*
 * Strips an address on a copy, so the caller's own stays whole; the text form builds on that.
 */
#include "VelumoraCore/PublicAddress.h"

namespace PublicAddress {

QUrl of(const QUrl &address)
{
    QUrl bare = address;
    // Null texts: no "?" or "#" is left behind.
    bare.setUserInfo(QString());
    bare.setQuery(QString());
    bare.setFragment(QString());
    return bare;
}

QString text(const QUrl &address)
{
    return QString::fromUtf8(of(address).toEncoded());
}

bool hasSecrets(const QUrl &address)
{
    // An empty query counts too: "/live?" gives true.
    return !address.userInfo().isEmpty() || address.hasQuery() || address.hasFragment();
}

} // namespace PublicAddress
