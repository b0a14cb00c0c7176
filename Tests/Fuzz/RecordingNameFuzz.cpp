// Recording names from arbitrary station names, titles and templates: never empty, no component
// empty, "." or "..", hidden, over 180 bytes or carrying a control or format character, and never
// leaving the recordings folder.
#include "VelumoraCore/Recording/RecordingName.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Four texts separated by NUL pairs (UTF-16, so any code unit can appear, lone surrogates too).
    const QString all = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    QStringList parts = all.split(QStringLiteral("\u0000\u0000"));
    while (parts.size() < 4)
        parts.append(QString());
    const std::optional<QString> artist = parts[2].isEmpty() ? std::nullopt : std::optional<QString>(parts[2]);
    const RecordingName::Values values{parts[1], TrackInfo{artist, parts[3]}, QDateTime::fromSecsSinceEpoch(1700000000), qint64(size)};

    const QString path = RecordingName::path(parts[0], values, QTimeZone::utc());
    if (path.isEmpty() || path.startsWith(u'/') || path.endsWith(u'/'))
        std::abort();
    for (const QString &component : path.split(u'/')) {
        if (component.isEmpty() || component.startsWith(u'.') || component.toUtf8().size() > RecordingName::componentBytes)
            std::abort();
        for (char32_t scalar : component.toUcs4()) {
            const QChar::Category category = QChar::category(scalar);
            if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate)
                std::abort();
        }
    }
    // The relative path, as given to the folder check, names no other place than its own components.
    if (QDir::cleanPath(path) != path)
        std::abort();
    return 0;
}
