/*
 * Keeps listening seconds per local day and station, and sums them into station rankings and chart
 * series. Days are stored under text keys: add writes them through key, and the queries turn them
 * back into moments through date. Both directions need the same time zone for a day to keep its
 * borders. Station names live in a separate table keyed by station identifier, so the day entries
 * hold only numbers. Reading JSON keeps day keys as they are, and the queries skip those that name
 * no date.
 */
#include "VelumoraCore/Metadata/ListeningStats.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A decimal integer as a key piece may be written: an optional sign, then digits.
std::optional<int> pieceNumber(const QString &piece)
{
    qsizetype at = (piece.startsWith(u'+') || piece.startsWith(u'-')) ? 1 : 0;
    // A sign with no digits after it is not a number.
    if (at == piece.size())
        return std::nullopt;
    for (qsizetype i = at; i < piece.size(); ++i)
        if (piece[i] < u'0' || piece[i] > u'9')
            return std::nullopt;
    bool ok = false;
    // The digits are checked already, so a failure here means a number too large for an int, such
    // as 99999999999.
    const int number = piece.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// The stored days within the interval, as (start of day, stations of that day).
template <typename Visit>
void visitDays(const ListeningStats &stats, const DateInterval &interval, const QTimeZone &zone, Visit visit)
{
    // The start is moved back to the beginning of its day, so that day counts in full. From 1
    // March 15:00 to 3 March 10:00, the whole of 1, 2 and 3 March is visited; with an end at 3
    // March 00:00, the third is left out.
    const QDateTime from = LocalCalendar::startOf(LocalCalendar::dateOf(interval.start, zone), zone);
    for (auto day = stats.days.cbegin(); day != stats.days.cend(); ++day) {
        const std::optional<QDateTime> start = ListeningStats::date(day.key(), zone);
        if (start && *start >= from && *start < interval.end)
            visit(*start, day.value());
    }
}

} // namespace

void ListeningStats::add(double seconds, const QString &stationID, const QString &name, const QDateTime &on, const QTimeZone &zone)
{
    // Written as a negation so that NaN is refused too; "seconds <= 0" would let it through and
    // spoil the day's sum.
    if (!(seconds > 0))
        return;
    // Missing entries start at zero. The whole amount goes to the day of the given moment and is
    // not split at midnight.
    days[key(on, zone)][stationID] += seconds;
    // The latest name replaces the earlier one, so past days also show a renamed station under its
    // new name.
    names.insert(stationID, name);
}

void ListeningStats::clear()
{
    days.clear();
    names.clear();
}

QList<ListeningStats::StationTime> ListeningStats::stations(const DateInterval &interval, const QTimeZone &zone) const
{
    QHash<QString, double> totals;
    // Adds up each station over the visited days, so a station heard on several days gets one row.
    visitDays(*this, interval, zone, [&totals](const QDateTime &, const QHash<QString, double> &stations) {
        for (auto station = stations.cbegin(); station != stations.cend(); ++station)
            totals[station.key()] += station.value();
    });
    QList<StationTime> result;
    result.reserve(totals.size());
    // A station without a stored name is shown under its identifier.
    for (auto total = totals.cbegin(); total != totals.cend(); ++total)
        result.append({total.key(), names.value(total.key(), total.key()), total.value()});
    std::sort(result.begin(), result.end(), [](const StationTime &a, const StationTime &b) {
        // Longest time first, with the name deciding between equal times.
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.name < b.name;
    });
    return result;
}

// Sums the visited days into buckets, then walks the calendar from the first bucket to the
// interval's end. The walk, not the stored data, decides which buckets appear, so days or months
// without listening come out as zero.
QList<ListeningStats::Bucket> ListeningStats::series(const DateInterval &interval, CalendarUnit by, const QTimeZone &zone) const
{
    const auto bucketDate = [by](const QDate &date) { return by == CalendarUnit::month ? LocalCalendar::firstOfMonth(date) : date; };
    QMap<QDate, double> gathered;
    visitDays(*this, interval, zone, [&](const QDateTime &start, const QHash<QString, double> &stations) {
        double total = 0;
        for (double seconds : stations)
            total += seconds;
        gathered[bucketDate(LocalCalendar::dateOf(start, zone))] += total;
    });
    QList<Bucket> result;
    // The first bucket may begin before the interval. By month, 15 January to 10 March gives
    // January, February and March; January's starts on the 1st but holds only the time from the
    // 15th on.
    QDate bucket = bucketDate(LocalCalendar::dateOf(interval.start, zone));
    while (bucket.isValid()) {
        const QDateTime start = LocalCalendar::startOf(bucket, zone);
        // The end is exclusive: a bucket starting exactly there is not listed.
        if (!start.isValid() || start >= interval.end)
            break;
        result.append({start, gathered.value(bucket, 0.0)});
        bucket = by == CalendarUnit::month ? bucket.addMonths(1) : bucket.addDays(1);
    }
    return result;
}

// Compares the parsed moments and not the key texts, so keys without leading zeros are ordered
// correctly. Gives none when no key names a date.
std::optional<QDateTime> ListeningStats::firstDay(const QTimeZone &zone) const
{
    std::optional<QDateTime> first;
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        const std::optional<QDateTime> start = date(day.key(), zone);
        if (start && (!first || *start < *first))
            first = start;
    }
    return first;
}

QString ListeningStats::key(const QDateTime &moment, const QTimeZone &zone)
{
    const QDate local = LocalCalendar::dateOf(moment, zone);
    // This text has the shape of a key but names no date, so date gives none for it and the
    // queries pass over the time stored there.
    if (!local.isValid())
        return QStringLiteral("0000-00-00");
    // Zero padding gives each day one spelling, such as "2025-03-01", so repeated additions meet
    // in the same entry.
    return QString::asprintf("%04d-%02d-%02d", local.year(), local.month(), local.day());
}

std::optional<QDateTime> ListeningStats::date(const QString &key, const QTimeZone &zone)
{
    QList<int> numbers;
    // Empty and non-numeric pieces are dropped, and exactly three numbers must remain. "2025-3-1"
    // therefore reads as the same day as "2025-03-01".
    for (const QString &piece : key.split(u'-', Qt::SkipEmptyParts))
        if (const std::optional<int> number = pieceNumber(piece))
            numbers.append(*number);
    if (numbers.size() != 3)
        return std::nullopt;
    const QDate day(numbers[0], numbers[1], numbers[2]);
    // Three numbers can still name no day, as in 2025-02-30.
    if (!day.isValid())
        return std::nullopt;
    const QDateTime start = LocalCalendar::startOf(day, zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

// Both tables are required, though either may be empty. The first value of a wrong type ends the
// reading with its path, such as "days.2025-03-01.abc", and no partial statistics are returned.
Expected<ListeningStats, JsonError> ListeningStats::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    const std::optional<QJsonObject> days = reader.objectMember("days", true);
    const std::optional<QJsonObject> names = reader.objectMember("names", true);
    if (!reader.ok())
        return Unexpected(reader.error());
    ListeningStats stats;
    for (auto day = days->constBegin(); day != days->constEnd(); ++day) {
        const QString where = QStringLiteral("days.") + day.key();
        if (!day.value().isObject())
            return Unexpected(JsonError{JsonError::Kind::wrongType, where, QStringLiteral("expected an object")});
        const QJsonObject stations = day.value().toObject();
        // The entry is made before its stations are read, so a day with an empty object is kept as
        // well.
        QHash<QString, double> &stored = stats.days[day.key()];
        for (auto station = stations.constBegin(); station != stations.constEnd(); ++station) {
            if (!station.value().isDouble())
                return Unexpected(JsonError{JsonError::Kind::wrongType, where + u'.' + station.key(), QStringLiteral("expected a number of seconds")});
            stored.insert(station.key(), station.value().toDouble());
        }
    }
    for (auto name = names->constBegin(); name != names->constEnd(); ++name) {
        if (!name.value().isString())
            return Unexpected(JsonError{JsonError::Kind::wrongType, QStringLiteral("names.") + name.key(), QStringLiteral("expected text")});
        stats.names.insert(name.key(), name.value().toString());
    }
    return stats;
}

Expected<ListeningStats, JsonError> ListeningStats::fromData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(error));
    // An array is passed on as an array, so that it is not mistaken for an object with missing
    // members.
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

// Writes the layout that fromJson reads. QJsonObject keeps its keys sorted, so the order of the
// hash tables does not show in the output.
QJsonObject ListeningStats::toJson() const
{
    QJsonObject daysJson;
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        QJsonObject stations;
        for (auto station = day.value().cbegin(); station != day.value().cend(); ++station)
            stations.insert(station.key(), station.value());
        daysJson.insert(day.key(), stations);
    }
    QJsonObject namesJson;
    for (auto name = names.cbegin(); name != names.cend(); ++name)
        namesJson.insert(name.key(), name.value());
    return QJsonObject{{QLatin1String("days"), daysJson}, {QLatin1String("names"), namesJson}};
}
