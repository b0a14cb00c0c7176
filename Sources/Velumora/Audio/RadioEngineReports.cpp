#include "Velumora/Audio/RadioEngineReports.h"

#include <QStringList>

RadioEngineReports::Status RadioEngineReports::Status::failure(const QString &message)
{
    Status status(failed);
    status.m_message = message;
    return status;
}

QString RadioEngineReports::Status::name() const
{
    switch (m_case) {
    case failed:
        return QStringLiteral("failed(\"%1\")").arg(m_message);
    case stopped:
        return QStringLiteral("stopped");
    case connecting:
        return QStringLiteral("connecting");
    case buffering:
        return QStringLiteral("buffering");
    case playing:
        return QStringLiteral("playing");
    }
    return {};
}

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
