#pragma once

// How the browse screens name a country code: its flag (a white flag for a code that is not two
// upper-case letters) and its name in a locale, and lists of codes ordered by those names.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace CountryLabels {

// The regional-indicator flag of a two-letter upper-case code, else "🏳️".
[[nodiscard]] QString flag(const QString &code);
// The locale's name of the region, the code itself when the locale has none.
[[nodiscard]] QString name(const QString &code, const QLocale &locale = QLocale());
// By name, case-insensitively with numbers compared by value; codes of equal names keep their order.
[[nodiscard]] QStringList sortedByName(QStringList codes, const QLocale &locale = QLocale());

} // namespace CountryLabels
