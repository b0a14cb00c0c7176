#include "Velumora/Model/ViewModels/CountryLabels.h"

#include "Velumora/Model/RegionName.h"
#include "VelumoraCore/Station.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace CountryLabels {

QString flag(const QString &code)
{
    Station station;
    station.countryCode = code;
    return station.flag().value_or(QStringLiteral("\U0001F3F3\uFE0F"));
}

QString name(const QString &code, const QLocale &locale)
{
    return RegionName::of(code, locale);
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
