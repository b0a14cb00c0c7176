/*
 * Builds, relocates and prints errors; inside returns a changed copy, so the path can grow
 * outwards level by level.
 */
#include "VelumoraCore/JsonError.h"

#include <QJsonParseError>

JsonError JsonError::fromParseError(const QJsonParseError &error)
{
    return {Kind::syntax, QString(), error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset)};
}

JsonError JsonError::inside(const QString &outerPath) const
{
    JsonError outer = *this;
    if (outerPath.isEmpty())
        return outer;
    // Inside "stations[3]", "name" becomes "stations[3].name". Inside "stations", "[3]" becomes
    // "stations[3]", without a dot.
    if (path.isEmpty())
        outer.path = outerPath;
    else if (path.startsWith(u'['))
        outer.path = outerPath + path;
    else
        outer.path = outerPath + u'.' + path;
    return outer;
}

QString JsonError::message() const
{
    return path.isEmpty() ? detail : path + QStringLiteral(": ") + detail;
}
