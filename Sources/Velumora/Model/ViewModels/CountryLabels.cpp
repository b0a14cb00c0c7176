#include "Velumora/Model/ViewModels/CountryLabels.h"

#include "VelumoraCore/Station.h"

#include <QCollator>
#include <QHash>

#include <unicode/uloc.h>

#include <algorithm>
#include <iterator>

namespace CountryLabels {

QString flag(const QString &code)
{
    Station station;
    station.countryCode = code;
    return station.flag().value_or(QStringLiteral("\U0001F3F3\uFE0F"));
}

QString name(const QString &code, const QLocale &locale)
{
    if (code.isEmpty())
        return code;
    const QByteArray region = QByteArrayLiteral("und_") + code.toUtf8();
    const QByteArray language = locale.name().toUtf8();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(region.constData(), language.constData(), buffer, int32_t(std::size(buffer)), &status);
    if (U_FAILURE(status) || length <= 0)
        return code;
    const QString found = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    // ICU hands back the code itself for a region it does not know.
    return found.compare(code, Qt::CaseInsensitive) == 0 ? code : found;
}

QStringList sortedByName(QStringList codes, const QLocale &locale)
{
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QHash<QString, QString> names;
    for (const QString &code : codes)
        names.insert(code, name(code, locale));
    std::stable_sort(codes.begin(), codes.end(), [&](const QString &a, const QString &b) { return collator.compare(names.value(a), names.value(b)) < 0; });
    return codes;
}

} // namespace CountryLabels
