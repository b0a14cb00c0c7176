// The schedule and recordings files from arbitrary bytes: every entry that reads is written to a
// file that reads back to the same entries, and the runs of each entry hold the calendar's rules in
// zones with clock changes, skipped days and half-hour shifts.
#include "VelumoraCore/Recording/RecordedTrack.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// The list is built on the first call and shared by later ones. Its order matters: the sort check
// takes Europe/Kyiv as element 1.
const QList<QTimeZone> &zones()
{
    static const QList<QTimeZone> list{QTimeZone::utc(), QTimeZone("Europe/Kyiv"), QTimeZone("America/Havana"),
                                       QTimeZone("Pacific/Apia"), QTimeZone("Australia/Lord_Howe")};
    return list;
}

// Written once, a list reads back whole, and writing that changes nothing more.
template <typename T, typename Read, typename Write>
QList<T> settled(const QList<T> &entries, Read read, Write write)
{
    const auto once = read(write(entries));
    // Only the count is compared with what was passed in, so the first write may still normalise a
    // value. From the second write on, the entries themselves must be equal.
    if (!once || !once->skipped.isEmpty() || once->entries.size() != entries.size())
        std::abort();
    const auto twice = read(write(once->entries));
    if (!twice || twice->entries != once->entries)
        std::abort();
    return once->entries;
}

void checkRuns(const ScheduledRecording &entry, const QDateTime &at, const QTimeZone &zone)
{
    const qint64 length = entry.durationSeconds();
    if (length < ScheduledRecording::minMinutes * 60 || length > ScheduledRecording::maxMinutes * 60)
        std::abort();
    // A run is half-open: at its start it is in progress, at its end it is not. The length is
    // elapsed time, so a clock change inside the run must not stretch or shorten it.
    if (const std::optional<DateInterval> now = entry.run(at, zone)) {
        if (!(now->start <= at && at < now->end) || now->start.secsTo(now->end) != length)
            std::abort();
    }
    // The next run starts strictly later. One that starts exactly at the given moment belongs to
    // the check above.
    if (const std::optional<DateInterval> next = entry.nextRun(at, zone)) {
        if (!(next->start > at) || next->start.secsTo(next->end) != length)
            std::abort();
        // A run is in progress at its own start.
        const std::optional<DateInterval> then = entry.run(next->start, zone);
        // The run found here may have begun before the next one, so an earlier run still in
        // progress passes too.
        if (!then || !(then->start <= next->start && next->start < then->end))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Bytes that are no JSON array become an empty array, so both readers below still get a value.
    const QJsonValue json = QJsonDocument::fromJson(bytes).array();

    if (const auto schedule = ScheduledRecording::listFromJson(json)) {
        QList<ScheduledRecording> entries = settled(schedule->entries, &ScheduledRecording::listFromJson,
                                                    [](const QList<ScheduledRecording> &list) { return QJsonValue(ScheduledRecording::listToJson(list)); });
        // A fixed moment rather than the clock, so an input gives the same result at each replay.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        for (const ScheduledRecording &entry : std::as_const(entries)) {
            for (const QTimeZone &zone : zones()) {
                // Moments around the entry's own start reach the edges of a run. Moving a date
                // near the limit of the range can make it invalid, and such a moment is skipped.
                for (const QDateTime &at : {now, entry.start, entry.start.addSecs(-1), entry.start.addDays(1)})
                    if (at.isValid())
                        checkRuns(entry, at, zone);
            }
            (void)entry.isOver(now);
        }
        ScheduledRecording::sortBySchedule(entries, now, zones().at(1));
        qint64 previous = std::numeric_limits<qint64>::min();
        for (const ScheduledRecording &entry : std::as_const(entries)) {
            const std::optional<DateInterval> next = entry.nextRun(now, zones().at(1));
            // An entry with no next run gets the largest key and so must sort last: 1000, 5000,
            // none passes, while none before 5000 aborts. Equal keys pass in either order.
            const qint64 key = next ? next->start.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
            if (key < previous)
                std::abort();
            previous = key;
        }
    }

    if (const auto recordings = RecordedTrack::listFromJson(json))
        (void)settled(recordings->entries, &RecordedTrack::listFromJson,
                      [](const QList<RecordedTrack> &list) { return QJsonValue(RecordedTrack::listToJson(list)); });
    return 0;
}
