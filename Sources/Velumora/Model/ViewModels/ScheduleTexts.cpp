/*
 * Turns schedule entries into texts for a locale and zone, and makes the values the editor starts
 * from and steps through. Weekdays here count from Sunday as 1, so they are converted wherever
 * Qt's day names or first day of the week are used.
 */
#include "Velumora/Model/ViewModels/ScheduleTexts.h"

#include "Velumora/Model/ViewModels/LocaleFormats.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// Qt counts Monday = 1 … Sunday = 7.
int qtDay(qint64 weekday)
{
    // Sunday 1 becomes 7, Monday 2 becomes 1 and Saturday 7 becomes 6.
    return weekday == 1 ? 7 : int(weekday - 1);
}

} // namespace

namespace ScheduleTexts {

QList<qint64> weekOrder(const QLocale &locale)
{
    // A week starting on Monday, Qt's 1, gives 2 here and the order 2, 3, 4, 5, 6, 7, 1; Sunday,
    // Qt's 7, gives 1.
    const qint64 first = qint64(locale.firstDayOfWeek()) % 7 + 1;
    QList<qint64> order;
    for (qint64 i = 0; i < 7; ++i)
        order.append((first + i - 1) % 7 + 1);
    return order;
}

QString shortWeekday(qint64 weekday, const QLocale &locale)
{
    QString name = locale.standaloneDayName(qtDay(weekday), QLocale::ShortFormat);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

QString weekdayName(qint64 weekday, const QLocale &locale)
{
    return locale.standaloneDayName(qtDay(weekday), QLocale::LongFormat);
}

QString summary(const ScheduledRecording &entry, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime start = entry.start.toTimeZone(zone);
    // The length is added before the zone is applied, so a clock change during the run shows in
    // the end time.
    const QDateTime end = entry.start.addSecs(entry.minutes * 60).toTimeZone(zone);
    const QString range = locale.toString(start.time(), QLocale::ShortFormat) + QChar(0x2013) + locale.toString(end.time(), QLocale::ShortFormat);
    QString days;
    if (entry.weekdays.size() == 7) {
        days = QCoreApplication::translate("Velumora", "Щодня");
    } else if (!entry.weekdays.isEmpty()) {
        QStringList names;
        for (const qint64 day : weekOrder(locale))
            if (entry.weekdays.contains(day))
                names.append(shortWeekday(day, locale));
        days = names.join(QStringLiteral(", "));
    } else {
        days = LocaleFormats::date(start.date(), QStringLiteral("dMMMM"), locale);
    }
    return days + QStringLiteral(" · ") + range;
}

QString durationText(qint64 minutes, const QLocale &locale)
{
    return LocaleFormats::hoursAndMinutes(minutes * 60, locale);
}

qint64 stepped(qint64 minutes, int direction)
{
    qint64 next = minutes;
    // Lengths off the grid go to the nearest step in that direction: with steps of 15, 50 goes up
    // to 60 or down to 45. Direction 0 only clamps.
    if (direction > 0)
        next = (minutes / minuteStep + 1) * minuteStep;
    else if (direction < 0)
        next = ((minutes + minuteStep - 1) / minuteStep - 1) * minuteStep;
    return std::clamp(next, leastMinutes, mostMinutes);
}

ScheduledRecording draft(const std::optional<Station> &station, const QDateTime &now, const QTimeZone &zone)
{
    ScheduledRecording entry;
    entry.id = QUuid::createUuid();
    if (station) {
        entry.station = *station;
    } else {
        // Not empty, so that candidates() keeps this station.
        entry.station.id = QStringLiteral("none");
    }
    const QDateTime local = now.toTimeZone(zone);
    const QTime hour(local.time().hour(), 0);
    // The next moment whose minute is 0, past a clock change as the schedule reads one.
    QDate day = local.date();
    QTime next = hour.addSecs(3600);
    // QTime wraps at midnight: at 23:40 the next hour is 00:00, which belongs to the following
    // day.
    if (next < hour)
        day = day.addDays(1);
    const std::optional<QDateTime> start = ScheduledRecording::moment(day, next, zone);
    // Falls back to now if that hour gives no moment or one not later than now.
    entry.start = (start && *start > now ? *start : now).toUTC();
    entry.minutes = 60;
    entry.isEnabled = true;
    return entry;
}

} // namespace ScheduleTexts
