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
    QStringList result;
    for (QString line : plainText.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            result.append(line);
    }
    return result;
}
