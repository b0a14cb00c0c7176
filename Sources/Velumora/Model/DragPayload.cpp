#include "Velumora/Model/DragPayload.h"

#include <QRegularExpression>

QString DragPayload::stationText(const QString &stationID)
{
    return QLatin1String(stationPrefix) + stationID;
}

QString DragPayload::folderText(const QUuid &folderID)
{
    return QLatin1String(folderPrefix) + folderID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<DragPayload> DragPayload::read(const QString &text)
{
    const QLatin1String station(stationPrefix);
    const QLatin1String folder(folderPrefix);
    if (text.startsWith(station, Qt::CaseSensitive))
        return DragPayload(DragPayload::station, text.mid(station.size()), {});
    if (text.startsWith(folder, Qt::CaseSensitive)) {
        // QUuid also takes braces and a prefix of a longer text; a folder is only the 36 characters.
        static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        const QString rest = text.mid(folder.size());
        if (!form.match(rest).hasMatch())
            return std::nullopt;
        return DragPayload(DragPayload::folder, {}, QUuid::fromString(rest));
    }
    return std::nullopt;
}

QStringList DragPayload::texts(const QString &plainText)
{
    // Any line break ends a payload: other programs write CR LF, a lone CR or a Unicode break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    QStringList result;
    for (const QString &line : plainText.split(lineBreak))
        if (!line.trimmed().isEmpty())
            result.append(line);
    return result;
}
