#include "Velumora/Audio/RadioEngineReports.h"

#include "VelumoraCore/PublicAddress.h"

#include <QStringList>

QString RadioEngineReports::StreamInfo::summary() const
{
    QStringList parts;
    if (format)
        parts << *format;
    if (bitrate)
        parts << QString::number(*bitrate) + QStringLiteral(" kbit/s");
    // Shown in the log window, which is copied and shared: without the address's key.
    parts << PublicAddress::text(url);
    return parts.join(QStringLiteral(" \u00B7 "));
}
