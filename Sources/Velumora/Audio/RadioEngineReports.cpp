#include "Velumora/Audio/RadioEngineReports.h"

#include <QStringList>

QString RadioEngineReports::StreamInfo::summary() const
{
    QStringList parts;
    if (format)
        parts << *format;
    if (bitrate)
        parts << QString::number(*bitrate) + QStringLiteral(" kbit/s");
    parts << url.toString(QUrl::FullyEncoded);
    return parts.join(QStringLiteral(" \u00B7 "));
}
