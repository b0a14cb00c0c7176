/*
 * Turns the listening buckets of a period into chart data: bars in the period's unit, then date
 * marks under the bars at the stride, then value levels from zero to a rounded top. The tallest
 * bar found while filling the bars fixes the step, and the step and the level count together fix
 * the top.
 */
#include "Velumora/Model/ViewModels/StatsChart.h"

#include "Velumora/Model/ViewModels/LocaleFormats.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"

#include <algorithm>
#include <cmath>

qsizetype StatsChart::stride(StatsPeriod period)
{
    switch (period) {
    case StatsPeriod::week: return 1;
    case StatsPeriod::month: return 5;
    case StatsPeriod::year: return 1;
    case StatsPeriod::all: return 3;
    }
    return 1;
}

double StatsChart::step(double tallest)
{
    if (!(tallest > 0) || !std::isfinite(tallest))
        return 1;
    // Aims at five levels and rounds up to the next round factor: for 42, raw is 8.4 and power 1,
    // so 1, 2 and 5 fall short and the step is 10.
    const double raw = tallest / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw)
            return factor * power;
    return 10 * power;
}

StatsChart StatsChart::make(const QList<ListeningStats::Bucket> &series, StatsPeriod period, const QTimeZone &zone, const QLocale &locale)
{
    StatsChart chart;
    const bool byDay = period.bucket() == CalendarUnit::day;
    const double unit = byDay ? 60.0 : 3600.0;
    double tallest = 0;
    for (const ListeningStats::Bucket &bucket : series) {
        chart.bars.append(Bar{bucket.start, bucket.seconds / unit});
        tallest = std::max(tallest, bucket.seconds / unit);
    }
    const qsizetype every = stride(period);
    const QString skeleton = byDay ? QStringLiteral("dMMM") : QStringLiteral("MMM");
    for (qsizetype i = 0; i < chart.bars.size(); i += every)
        chart.marks.append(Mark{i, LocaleFormats::date(LocalCalendar::dateOf(chart.bars.at(i).start, zone), skeleton, locale)});
    const double step = StatsChart::step(tallest);
    // The small allowance keeps a rounding error in the division from adding a level. 42 at step
    // 10 gives a count of 5 and a top of 50; a series of zeros still gets 1.
    const qint64 count = std::max<qint64>(1, qint64(std::ceil(tallest / step - 1e-9)));
    chart.top = double(count) * step;
    for (qint64 i = 0; i <= count; ++i) {
        const double value = double(i) * step;
        // Steps below one (a few seconds heard) keep their decimals.
        const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
        chart.levels.append(Level{value, locale.toString(value, 'f', decimals)});
    }
    return chart;
}
