/*
 * Composes the User-Agent text from the application name, a version or the fallback dev, and a
 * fixed platform suffix.
 */
#include "VelumoraCore/UserAgent.h"

#include "VelumoraCore/AppIdentity.h"

namespace UserAgent {

QString forVersion(const QString &version)
{
    const QString shown = version.isEmpty() ? QStringLiteral("dev") : version;
    return QLatin1String(AppIdentity::name) + u'/' + shown + QStringLiteral(" (Linux)");
}

QString standard()
{
    return forVersion(AppIdentity::version());
}

} // namespace UserAgent
