/*
 * Filters addresses by their scheme alone, without looking at host or path; an absent address
 * simply stays absent.
 */
#include "VelumoraCore/LibraryExchange/WebAddress.h"

namespace WebAddress {

bool isWeb(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QUrl> webOnly(const std::optional<QUrl> &address)
{
    if (!address || !isWeb(*address))
        return std::nullopt;
    return address;
}

} // namespace WebAddress
