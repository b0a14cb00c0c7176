/*
 * Writes dates and durations as text through ICU, with Qt types at the border and ICU types
 * inside. A date takes its pattern from the locale's arrangement of the skeleton; a duration is
 * split into amounts per unit, which measures() joins into one phrase. ICU reports errors through
 * a status handed from call to call, and a failure gives a plain fallback text instead.
 */
#include "Velumora/Model/ViewModels/LocaleFormats.h"

#include <unicode/dtptngen.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <vector>

namespace {

icu::Locale icuLocale(const QLocale &locale)
{
    return icu::Locale(locale.name().toLatin1().constData());
}

QString fromUnicode(const icu::UnicodeString &text)
{
    // Both string types hold UTF-16, so the cast converts nothing. The constructor copies the
    // characters, so the result outlives text.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

using UnitMaker = icu::MeasureUnit *(*)(UErrorCode &);

// The amounts in their units, those of zero left out (all of them zero: the last unit's zero).
QString measures(const std::vector<std::pair<qint64, UnitMaker>> &amounts, const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> list;
    // unit(status) creates a unit that the Measure takes over and frees.
    for (const auto &[amount, unit] : amounts)
        if (amount != 0)
            list.emplace_back(icu::Formattable(int64_t(amount)), unit(status), status);
    // back() needs at least one amount, which both callers pass.
    if (list.empty())
        list.emplace_back(icu::Formattable(int64_t(0)), amounts.back().second(status), status);
    icu::MeasureFormat format(icuLocale(locale), UMEASFMT_WIDTH_SHORT, status);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(list.data(), int32_t(list.size()), text, position, status);
    if (U_FAILURE(status))
        return QString::number(amounts.back().first);
    return fromUnicode(text);
}

} // namespace

namespace LocaleFormats {

QString date(const QDate &date, const QString &skeleton, const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status))
        return date.toString(Qt::ISODate);
    // The skeleton names only the fields: from "dMMMMy" American English gets "MMMM d, y".
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
    icu::SimpleDateFormat format(pattern, where, status);
    if (U_FAILURE(status))
        return date.toString(Qt::ISODate);
    // Noon of the date in UTC, written in UTC: the date itself, whatever the zones.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    const QDateTime noon(date, QTime(12, 0), Qt::UTC);
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, as Qt does, but in a double.
    format.format(UDate(double(noon.toMSecsSinceEpoch())), text);
    return fromUnicode(text);
}

QString hoursAndMinutes(qint64 seconds, const QLocale &locale)
{
    // 5400 seconds give 1 hour and 5400 % 3600 / 60 = 30 minutes. Leftover seconds are dropped,
    // not rounded, so 59 seconds show as zero minutes.
    return measures({{seconds / 3600, &icu::MeasureUnit::createHour}, {seconds % 3600 / 60, &icu::MeasureUnit::createMinute}}, locale);
}

QString seconds(qint64 seconds, const QLocale &locale)
{
    return measures({{seconds, &icu::MeasureUnit::createSecond}}, locale);
}

} // namespace LocaleFormats
