/*
 * Derives the shared folder's paths and checks the file names used in it. A command name must
 * equal what commandFileName would produce and a picture name must fit one fixed pattern, so
 * neither can hold a path separator.
 */
#include "VelumoraCore/WidgetShared.h"

#include "VelumoraCore/AppIdentity.h"

#include <QDir>
#include <QStandardPaths>

namespace WidgetShared {

QString container()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QLatin1String(AppIdentity::name));
}

QString folder(const QString &container)
{
    return QDir(container).filePath(QStringLiteral("Widget"));
}

QString commandFileName(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

std::optional<QUuid> commandFileID(const QString &fileName)
{
    constexpr qsizetype uuidLength = 36;
    if (fileName.size() != uuidLength + 5 || !fileName.endsWith(QLatin1String(".json")))
        return std::nullopt;
    const QString text = fileName.left(uuidLength);
    const QUuid id = QUuid::fromString(text);
    // Rebuilding the name refuses lower-case digits, which QUuid would still parse, so each
    // identifier has just one file name.
    if (id.isNull() || commandFileName(id) != fileName)
        return std::nullopt;
    return id;
}

bool isArtworkName(const QString &name)
{
    constexpr qsizetype digits = 16;
    // Prefix, digits and ending make 22 characters. The length is tested first, which keeps at(0)
    // and at(1) within the text.
    if (name.size() != 2 + digits + 4 || (name.at(0) != u's' && name.at(0) != u'c') || name.at(1) != u'-'
        || !name.endsWith(QLatin1String(".png")))
        return false;
    for (qsizetype i = 2; i < 2 + digits; ++i) {
        const QChar c = name.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace WidgetShared
