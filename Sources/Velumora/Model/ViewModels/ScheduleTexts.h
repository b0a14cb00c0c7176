#pragma once

// The schedule's texts and rules as plain functions: the order of the week as the locale starts
// it, the weekdays' names, the one-line summary of an entry, its length in hours and minutes, and
// the blank entry a new scheduled recording starts from. Weekday numbers are the schedule's own:
// 1 = Sunday … 7 = Saturday.

#include "VelumoraCore/Recording/ScheduledRecording.h"
#include "VelumoraCore/Station.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace ScheduleTexts {

// The editor's length steps: 15 minutes to 12 hours.
inline constexpr qint64 minuteStep = 15;
inline constexpr qint64 leastMinutes = 15;
inline constexpr qint64 mostMinutes = 720;

// The seven weekday numbers from the locale's first day of the week.
[[nodiscard]] QList<qint64> weekOrder(const QLocale &locale);
// A weekday's short name, first letter capitalised ("Пн", "Mon"), or its full name ("понеділок",
// "Monday").
[[nodiscard]] QString shortWeekday(qint64 weekday, const QLocale &locale);
[[nodiscard]] QString weekdayName(qint64 weekday, const QLocale &locale);
// "Щодня" for every day, the chosen days' short names in week order, or the day and full month
// of a one-off start; then " · " and the start and end times ("09:00–10:00"), the end's time alone
// also when it falls on the next day. Times as the locale writes them, read in the zone.
[[nodiscard]] QString summary(const ScheduledRecording &entry, const QLocale &locale, const QTimeZone &zone);
// A length in minutes as hours and minutes ("1 год 30 хв").
[[nodiscard]] QString durationText(qint64 minutes, const QLocale &locale);
// The next step up or down within leastMinutes…mostMinutes; a length off the steps goes to the
// next step in that direction.
[[nodiscard]] qint64 stepped(qint64 minutes, int direction);

// A new entry: the station given, else a placeholder with the identifier "none" and no streams;
// starting at the next full hour after now in the zone (00:00 of the next day at 23:30); 60
// minutes, once, enabled, with a new identifier.
[[nodiscard]] ScheduledRecording draft(const std::optional<Station> &station, const QDateTime &now, const QTimeZone &zone);

} // namespace ScheduleTexts
