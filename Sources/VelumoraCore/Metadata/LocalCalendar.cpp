/*
 * Turns moments into dates of a zone and dates back into moments, so callers count whole days in
 * between.
 */
#include "VelumoraCore/Metadata/LocalCalendar.h"

namespace LocalCalendar {

QDate dateOf(const QDateTime &moment, const QTimeZone &zone)
{
    return moment.toTimeZone(zone).date();
}

QDateTime startOf(const QDate &date, const QTimeZone &zone)
{
    return date.startOfDay(zone);
}

QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

} // namespace LocalCalendar
