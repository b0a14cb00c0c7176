/*
 * Turns the compiled-in version and build number into strings, and forms longer names from the
 * identifier.
 */
#include "VelumoraCore/AppIdentity.h"

#include "VelumoraCore/BuildConfig.h"

namespace AppIdentity {

QString version()
{
    return QStringLiteral(VELUMORA_VERSION);
}

QString buildNumber()
{
    return QStringLiteral(VELUMORA_BUILD_NUMBER);
}

QString qualified(const char *suffix)
{
    return QLatin1String(identifier) + QLatin1String(suffix);
}

} // namespace AppIdentity
