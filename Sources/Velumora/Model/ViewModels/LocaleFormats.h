#pragma once

// Dates and durations as the locale writes them, through ICU (which Qt uses too): a date from a
// skeleton of fields ("dMMMMy": day, full month, year), whose order and punctuation the locale
// chooses, and a duration in abbreviated units with zero units left out ("1 год і 30 хв").

#include <QDate>
#include <QLocale>
#include <QString>

namespace LocaleFormats {

// The date with the skeleton's fields, in the locale's order; the ISO date if ICU fails.
[[nodiscard]] QString date(const QDate &date, const QString &skeleton, const QLocale &locale);

// Whole hours and minutes, zero units left out; with neither, "0" minutes.
[[nodiscard]] QString hoursAndMinutes(qint64 seconds, const QLocale &locale);
// Seconds alone.
[[nodiscard]] QString seconds(qint64 seconds, const QLocale &locale);

} // namespace LocaleFormats
