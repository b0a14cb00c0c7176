/*
 * Converts moments to and from the two JSON forms, choosing by the form passed in. Reading checks
 * the JSON type first, then the range or text shape, and gives the moment in UTC.
 */
#include "VelumoraCore/Metadata/JsonDate.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceEpochMs = 978307200000;

} // namespace

namespace JsonDate {

double referenceSeconds(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounding to the nearest millisecond undoes small floating-point errors that plain truncation
    // would turn into a lost millisecond.
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

QJsonValue write(const QDateTime &moment, Form form)
{
    if (form == Form::referenceSeconds)
        return referenceSeconds(moment);
    return moment.toUTC().toString(Qt::ISODate);
}

bool hasType(const QJsonValue &value, Form form)
{
    return form == Form::referenceSeconds ? value.isDouble() : value.isString();
}

std::optional<QDateTime> read(const QJsonValue &value, Form form)
{
    if (!hasType(value, form))
        return std::nullopt;
    if (form == Form::referenceSeconds) {
        const double seconds = value.toDouble();
        // Beyond a few hundred thousand years QDateTime has no answer.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
            return std::nullopt;
        return fromReferenceSeconds(seconds);
    }
    // Internet date-time to the second, with Z or an offset.
    static const QRegularExpression shape(
        QStringLiteral(R"(\A\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})\z)"));
    const QString text = value.toString();
    // The shape is checked first because Qt's ISO parser also accepts looser forms, such as a date
    // alone.
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits only; "2025-02-30T10:00:00Z" fits it but names no real day.
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

} // namespace JsonDate
