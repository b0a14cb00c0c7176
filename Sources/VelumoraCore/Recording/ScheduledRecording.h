#pragma once

// One entry of the recording schedule: a station recorded for some minutes, once at a moment or
// every week on chosen weekdays at a time of day, and the calendar rules that say when its runs
// are. A plain value; it knows nothing of engines or recorders.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Metadata/DateInterval.h"
#include "VelumoraCore/Recording/RecordList.h"
#include "VelumoraCore/Station.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <optional>

struct ScheduledRecording {
    // Read minutes are kept within one minute and a week: the editor offers 15 to 720, and a
    // larger number from a file would only make the day search long.
    static constexpr qint64 minMinutes = 1;
    static constexpr qint64 maxMinutes = 7 * 24 * 60;

    QUuid id {};
    Station station {};  // as it was when the entry was saved
    // Weekday numbers, 1 = Sunday, 2 = Monday … 7 = Saturday; empty for an entry that runs once.
    QSet<qint64> weekdays {};
    // Once: the start. Weekly: only its hour and minute, read in the zone the rules are given.
    QDateTime start {};
    qint64 minutes = 0;
    bool isEnabled = true;

    bool operator==(const ScheduledRecording &) const = default;

    [[nodiscard]] bool repeats() const { return !weekdays.isEmpty(); }
    // minutes × 60, with minutes kept within minMinutes…maxMinutes.
    [[nodiscard]] qint64 durationSeconds() const;

    // The run in progress at the moment (its start included, its end not), or none.
    [[nodiscard]] std::optional<DateInterval> run(const QDateTime &at, const QTimeZone &zone) const;
    // The first run that starts strictly after the moment; a weekly entry looks eight days ahead.
    [[nodiscard]] std::optional<DateInterval> nextRun(const QDateTime &after, const QTimeZone &zone) const;
    // A one-off entry whose end has passed, enabled or not; a weekly entry never is.
    [[nodiscard]] bool isOver(const QDateTime &at) const;

    // The entries by their next run, earliest first; those without one after all others. Stable.
    static void sortBySchedule(QList<ScheduledRecording> &entries, const QDateTime &now, const QTimeZone &zone);

    // Weekday number (1 = Sunday … 7 = Saturday) of a date.
    [[nodiscard]] static qint64 weekday(const QDate &date);
    // The moment a wall-clock time has on a day in the zone: where it falls into a gap of a clock
    // change, the first moment after the gap; where it happens twice, the first time. None when the
    // zone cannot say.
    [[nodiscard]] static std::optional<QDateTime> moment(const QDate &day, const QTime &time, const QTimeZone &zone);

    // All six keys required; "weekdays" read as a set, minutes kept within bounds.
    [[nodiscard]] static Expected<ScheduledRecording, JsonError> fromJson(const QJsonValue &json);
    // The id in upper case, the start in UTC to the second, the weekdays in ascending order.
    [[nodiscard]] QJsonObject toJson() const;

    // "Schedule.json": one entry that does not decode is skipped, never the whole file.
    [[nodiscard]] static Expected<RecordList<ScheduledRecording>, JsonError> listFromJson(const QJsonValue &json);
    [[nodiscard]] static QJsonArray listToJson(const QList<ScheduledRecording> &entries);

private:
    // The run of a weekly entry that starts on the day.
    [[nodiscard]] std::optional<DateInterval> runOn(const QDate &day, const QTimeZone &zone) const;
};

[[nodiscard]] size_t qHash(const ScheduledRecording &entry, size_t seed = 0);
