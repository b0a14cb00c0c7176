/*
 * Turns schedule entries into concrete recording intervals, orders them by what comes next, and
 * reads and writes them as JSON. For weekly entries, run() and nextRun() walk day by day through
 * runOn(), which checks the weekday and asks moment() for the UTC instant of the start; one-off
 * entries use their stored start directly and need no zone. Lengths are added as elapsed seconds,
 * so a clock change during a run moves its end on the wall clock but not its duration.
 */
#include "VelumoraCore/Recording/ScheduledRecording.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Metadata/JsonDate.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <algorithm>
#include <limits>
#include <set>

namespace {

DateInterval interval(const QDateTime &start, qint64 seconds)
{
    return DateInterval{start, start.addSecs(seconds)};
}

// Half-open, so of two runs that touch, only the later one contains the shared moment.
bool contains(const DateInterval &run, const QDateTime &at)
{
    return run.start <= at && at < run.end;
}

} // namespace

qint64 ScheduledRecording::durationSeconds() const
{
    // Clamped here as well as in fromJson(), because minutes is a plain field that code can set
    // directly: the default 0 gives 60 seconds, and 20000 gives 10080 × 60 = 604800.
    return std::clamp(minutes, minMinutes, maxMinutes) * 60;
}

// Sunday gives 7 % 7 + 1 = 1, Monday 1 + 1 = 2, Saturday 6 + 1 = 7. An invalid date has dayOfWeek
// 0 and would pass for a Sunday, so runOn() tests validity first.
qint64 ScheduledRecording::weekday(const QDate &date)
{
    // dayOfWeek counts from Monday = 1 to Sunday = 7.
    return date.dayOfWeek() % 7 + 1;
}

std::optional<QDateTime> ScheduledRecording::moment(const QDate &day, const QTime &time, const QTimeZone &zone)
{
    if (!day.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall-clock time counted as if it were UTC: a moment t shows it when t + offset(t) equals it.
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    // Two days on either side is more than any zone's offset, so the moment sought lies inside the
    // window whichever offset applies.
    const QDateTime from = QDateTime::fromSecsSinceEpoch(wall - 2 * 86400, QTimeZone::utc());
    const QDateTime to = QDateTime::fromSecsSinceEpoch(wall + 2 * 86400, QTimeZone::utc());
    const QTimeZone::OffsetDataList transitions = zone.hasTransitions() ? zone.transitions(from, to) : QTimeZone::OffsetDataList();

    // The offset at the window's start plus the one after each transition covers every offset in
    // force within the window. A zone without transitions leaves just one.
    std::set<int> offsets{zone.offsetFromUtc(from)};
    for (const QTimeZone::OffsetData &transition : transitions)
        offsets.insert(transition.offsetFromUtc);
    std::optional<qint64> first;
    for (int offset : offsets) {
        const qint64 candidate = wall - offset;
        // A candidate counts only if its offset really is in force at that moment. When clocks go
        // back from +2 h to +1 h at 01:00 UTC, 02:30 gives 00:30 UTC and 01:30 UTC, both
        // confirmed, and the earlier one is kept.
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(candidate, QTimeZone::utc())) == offset && (!first || candidate < *first))
            first = candidate;
    }
    if (first)
        return QDateTime::fromSecsSinceEpoch(*first, QTimeZone::utc());
    // No moment shows that time: the clocks jumped over it, and the jump's moment is the first after.
    for (const QTimeZone::OffsetData &transition : transitions) {
        const qint64 at = transition.atUtc.toSecsSinceEpoch();
        // The offset one second before the jump gives the start of the skipped wall times, the new
        // offset their end. Going from +1 h to +2 h at 01:00 UTC skips 02:00 up to 03:00, so 02:30
        // returns 01:00 UTC, which the zone shows as 03:00.
        const int before = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 1, QTimeZone::utc()));
        if (at + before <= wall && wall < at + transition.offsetFromUtc)
            return QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc());
    }
    return std::nullopt;
}

std::optional<DateInterval> ScheduledRecording::runOn(const QDate &day, const QTimeZone &zone) const
{
    if (!day.isValid() || !weekdays.contains(weekday(day)))
        return std::nullopt;
    // The stored start is converted to the zone before its time is read, so the same entry can
    // have another hour in another zone. An invalid start counts as midnight, and seconds are
    // dropped: 07:30:45 begins at 07:30:00.
    const QTime clock = start.isValid() ? start.toTimeZone(zone).time() : QTime(0, 0);
    const std::optional<QDateTime> begins = moment(day, QTime(clock.hour(), clock.minute()), zone);
    if (!begins)
        return std::nullopt;
    return interval(*begins, durationSeconds());
}

std::optional<DateInterval> ScheduledRecording::run(const QDateTime &at, const QTimeZone &zone) const
{
    if (!isEnabled)
        return std::nullopt;
    if (!repeats()) {
        const DateInterval once = interval(start, durationSeconds());
        return contains(once, at) ? std::optional(once) : std::nullopt;
    }
    // Runs that began on earlier days may still go on: look back one day more than a run spans.
    const QDate today = at.toTimeZone(zone).date();
    // For 120 minutes this is 7200 / 86400 + 1 = 1, so at 00:30 the run that began at 23:00
    // yesterday is found; for a full week it is 8.
    const qint64 daysBack = durationSeconds() / 86400 + 1;
    // The nearest day comes first, so where long runs of one entry overlap, the one that began
    // last is returned.
    for (qint64 k = 0; k <= daysBack; ++k)
        if (const std::optional<DateInterval> found = runOn(today.addDays(-k), zone); found && contains(*found, at))
            return found;
    return std::nullopt;
}

std::optional<DateInterval> ScheduledRecording::nextRun(const QDateTime &after, const QTimeZone &zone) const
{
    if (!isEnabled)
        return std::nullopt;
    if (!repeats())
        return start > after ? std::optional(interval(start, durationSeconds())) : std::nullopt;
    const QDate today = after.toTimeZone(zone).date();
    // Day 7 is needed when today is the entry's only weekday and its time has passed: the next run
    // is then on the same weekday a week later.
    for (qint64 k = 0; k <= 7; ++k)
        if (const std::optional<DateInterval> found = runOn(today.addDays(k), zone); found && found->start > after)
            return found;
    return std::nullopt;
}

bool ScheduledRecording::isOver(const QDateTime &at) const
{
    // The end itself counts as over, in line with contains(), which leaves it out of the run.
    return !repeats() && start.addSecs(durationSeconds()) <= at;
}

void ScheduledRecording::sortBySchedule(QList<ScheduledRecording> &entries, const QDateTime &now, const QTimeZone &zone)
{
    // Each key once; none sorts after every real run.
    QList<std::pair<qint64, ScheduledRecording>> keyed;
    keyed.reserve(entries.size());
    for (ScheduledRecording &entry : entries) {
        const std::optional<DateInterval> next = entry.nextRun(now, zone);
        // The key is worked out before the entry is moved, as a moved-from entry could no longer
        // answer nextRun(). Disabled entries and one-offs already started get the largest key.
        keyed.append({next ? next->start.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(), std::move(entry)});
    }
    // Compares keys alone, so entries with equal keys, those without a next run among them, keep
    // their previous order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Drops the moved-from entries before the list is refilled in the new order.
    entries.clear();
    for (auto &[key, entry] : keyed)
        entries.append(std::move(entry));
}

Expected<ScheduledRecording, JsonError> ScheduledRecording::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    ScheduledRecording entry;

    // Fallback values only let the reading go on; the reader's state is checked once at the end,
    // before the entry is returned.
    entry.id = reader.requiredUuid("id").value_or(QUuid());

    if (const std::optional<QJsonObject> station = reader.objectMember("station", true); station && reader.ok()) {
        Expected<Station, JsonError> read = Station::fromJson(*station);
        // The station's own error is reported under "station", so the message points into the
        // nested object.
        if (read)
            entry.station = std::move(*read);
        else
            reader.failInside(QStringLiteral("station"), read.error());
    }

    if (const std::optional<QJsonArray> weekdays = reader.array("weekdays", true); weekdays && reader.ok()) {
        for (qsizetype i = 0; i < weekdays->size(); ++i) {
            const std::optional<qint64> day = JsonObjectReader::integer(weekdays->at(i));
            if (!day) {
                reader.fail("weekdays", JsonError::Kind::wrongType, QStringLiteral("element %1 is not an integer").arg(i));
                break;
            }
            // A repeated weekday collapses into one, as the set holds each number once.
            entry.weekdays.insert(*day);
        }
    }

    entry.start = reader.date("start", true, JsonDate::Form::iso8601).value_or(entry.start);

    if (const std::optional<qint64> minutes = reader.requiredInteger("minutes"))
        entry.minutes = std::clamp(*minutes, minMinutes, maxMinutes);
    entry.isEnabled = reader.requiredBool("isEnabled").value_or(entry.isEnabled);

    if (!reader.ok())
        return Unexpected(reader.error());
    return entry;
}

QJsonObject ScheduledRecording::toJson() const
{
    // A set has no fixed order; sorting makes equal entries write the same text each time.
    QList<qint64> days(weekdays.begin(), weekdays.end());
    std::sort(days.begin(), days.end());
    QJsonArray dayArray;
    for (qint64 day : days)
        dayArray.append(day);
    return QJsonObject{
        {QLatin1String("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QLatin1String("station"), station.toJson()},
        {QLatin1String("weekdays"), dayArray},
        {QLatin1String("start"), JsonDate::write(start, JsonDate::Form::iso8601)},
        {QLatin1String("minutes"), minutes},
        {QLatin1String("isEnabled"), isEnabled},
    };
}

Expected<RecordList<ScheduledRecording>, JsonError> ScheduledRecording::listFromJson(const QJsonValue &json)
{
    return RecordList<ScheduledRecording>::fromJson(json, &ScheduledRecording::fromJson);
}

QJsonArray ScheduledRecording::listToJson(const QList<ScheduledRecording> &entries)
{
    return RecordList<ScheduledRecording>::toJson(entries, [](const ScheduledRecording &entry) { return entry.toJson(); });
}

size_t qHash(const ScheduledRecording &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.id, entry.station);
    // Equal sets may iterate in different orders, so the weekdays are combined in a way that
    // ignores order; otherwise equal entries could hash differently.
    seed = qHashMulti(seed, qHashRangeCommutative(entry.weekdays.begin(), entry.weekdays.end()));
    return qHashMulti(seed, entry.start, entry.minutes, entry.isEnabled);
}
