#pragma once

// Calendar arithmetic of the statistics on local dates of a time zone (Gregorian calendar):
// days and months are counted on dates, and a date becomes a moment only as the start of its
// day, so daylight-saving changes never shift a boundary.

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace LocalCalendar {

[[nodiscard]] QDate dateOf(const QDateTime &moment, const QTimeZone &zone);
// The first moment of the date in the zone (later than midnight where midnight does not exist).
[[nodiscard]] QDateTime startOf(const QDate &date, const QTimeZone &zone);
[[nodiscard]] QDate firstOfMonth(const QDate &date);

} // namespace LocalCalendar
