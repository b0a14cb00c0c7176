/*
 * Ties each period to its text, its interval and its chart unit. The interval is worked out on
 * local dates and becomes moments only at its two ends, so both fall on the start of a day in the
 * zone.
 */
#include "VelumoraCore/Metadata/StatsPeriod.h"

#include "VelumoraCore/Metadata/LocalCalendar.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Both directions of the text conversion search this one table.
constexpr std::array<std::pair<StatsPeriod::Case, const char *>, 4> rawValues{{
    {StatsPeriod::week, "week"},
    {StatsPeriod::month, "month"},
    {StatsPeriod::year, "year"},
    {StatsPeriod::all, "all"},
}};

} // namespace

QList<StatsPeriod> StatsPeriod::allCases()
{
    return {week, month, year, all};
}

std::optional<StatsPeriod> StatsPeriod::fromRawValue(const QString &text)
{
    for (const auto &[period, raw] : rawValues)
        if (text == QLatin1String(raw))
            return StatsPeriod(period);
    return std::nullopt;
}

QString StatsPeriod::rawValue() const
{
    for (const auto &[period, raw] : rawValues)
        if (period == m_case)
            return QLatin1String(raw);
    return {};
}

DateInterval StatsPeriod::interval(const QDateTime &now, const std::optional<QDateTime> &first, const QTimeZone &zone) const
{
    using namespace LocalCalendar;
    const QDate today = dateOf(now, zone);
    const QDate endDate = today.addDays(1);
    const QDateTime end = startOf(endDate, zone);
    QDate startDate;
    switch (m_case) {
    case week:
        // The end is tomorrow, so today is the seventh day: on 10 March the interval runs from 4
        // March to the start of 11 March.
        startDate = endDate.addDays(-7);
        break;
    case month:
        startDate = endDate.addDays(-30);
        break;
    case year:
        // On 15 March 2025 this goes to 1 April 2025 and back to 1 April 2024, twelve months with
        // the current one last.
        startDate = firstOfMonth(today).addMonths(1).addMonths(-12);
        break;
    case all:
        // The earlier date wins.
        startDate = std::min(dateOf(first.value_or(now), zone), endDate.addDays(-7));
        break;
    }
    return {startOf(startDate, zone), end};
}

CalendarUnit StatsPeriod::bucket() const
{
    return (m_case == week || m_case == month) ? CalendarUnit::day : CalendarUnit::month;
}

size_t qHash(StatsPeriod period, size_t seed)
{
    return qHash(period.rawValue(), seed);
}
