/*
 * Keeps a private copy of one schedule entry and edits it for the sheet. The copy is taken when a
 * model is set; the editing calls then alter it and emit one shared changed signal, on which the
 * getters are read again, computing their values from the copy, the model's lists, locale and time
 * zone. The start is turned to local time for reading and back to UTC when set. Only saving and
 * removing pass anything on to the recording part.
 */
#include "Velumora/Model/ViewModels/ScheduleEditorModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/ScheduleStationChoices.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"

#include <QCoreApplication>
#include <QSet>
#include <QVariantMap>

// The choices are a child of the editor and hold a reference to it. They are made last, after the
// entry they read exists.
ScheduleEditorModel::ScheduleEditorModel(QObject *parent) : QObject(parent), m_stations(new ScheduleStationChoices(*this, this)) {}

MenuChoices *ScheduleEditorModel::stations() const { return m_stations; }

void ScheduleEditorModel::setModel(AppModel *model)
{
    // Setting a model again must not reload the entry, or edits under way would be lost when
    // follow() reports no change.
    if (!m_model.follow(model))
        return;
    // Whether it is new, and the picker's stations, follow the model while the sheet is open.
    m_model.connect({&Recording::scheduleChanged, &Player::currentStationChanged, &StationLibrary::treeChanged}, this,
                    &ScheduleEditorModel::changed);
    // The sheet is read only here, not on later signals. With no model or another kind of sheet
    // the present entry stays.
    if (model)
        if (const std::optional<AppSheet> &sheet = model->navigation()->sheet(); sheet && sheet->kind() == AppSheet::schedule) {
            if (const ScheduledRecording *entry = sheet->scheduleEntry()) {
                m_entry = *entry;
            } else {
                // An entry gone from the schedule meanwhile leaves a new one to make.
                m_entry = blank(*model);
                // Matched by identifier. If nothing matches, the draft stays with its fresh
                // identifier, so isNew() is true.
                for (const ScheduledRecording &entry : model->recording()->schedule())
                    if (entry.id == sheet->recordingID())
                        m_entry = entry;
            }
        }
    // The entry is settled first because the choices are built from it through stationNames() and
    // stationIndex().
    m_stations->setModel(model);
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

void ScheduleEditorModel::setEntry(const ScheduledRecording &entry)
{
    m_entry = entry;
    Q_EMIT changed();
}

// Each source is tried only if the one before gave nothing. When all are empty, draft() gets no
// station and fills in an identifier of its own.
ScheduledRecording ScheduleEditorModel::blank(const AppModel &model)
{
    std::optional<Station> station = model.player()->currentStation();
    if (!station) {
        const QList<Station> favorites = model.library()->favorites();
        if (!favorites.isEmpty())
            station = favorites.first();
    }
    if (!station) {
        const QList<Station> featured = model.catalog().featured();
        if (!featured.isEmpty())
            station = featured.first();
    }
    return ScheduleTexts::draft(station, model.now(), model.recording()->timeZone());
}

QList<Station> ScheduleEditorModel::candidates(const ScheduledRecording &entry, const AppModel &model)
{
    // The first of equal identifiers wins, so the entry's own copy of a station is kept over the
    // library's. With entry A, current B, favourites A and C, and featured B and D, the result is
    // A, B, C, D. Stations without an identifier are dropped.
    QList<Station> all{entry.station};
    if (const std::optional<Station> &current = model.player()->currentStation())
        all.append(*current);
    all += model.library()->favorites();
    all += model.catalog().featured();
    QList<Station> kept;
    QSet<QString> ids;
    for (const Station &station : std::as_const(all)) {
        if (station.id.isEmpty() || ids.contains(station.id))
            continue;
        ids.insert(station.id);
        kept.append(station);
    }
    return kept;
}

QString ScheduleEditorModel::title() const
{
    return isNew() ? QCoreApplication::translate("Velumora", "Запис за розкладом") : QCoreApplication::translate("Velumora", "Редагувати розклад");
}

// Decided by the schedule as it is now, not by how the sheet was opened: an entry removed
// elsewhere meanwhile counts as new again.
bool ScheduleEditorModel::isNew() const
{
    const AppModel *model = m_model;
    if (!model)
        return true;
    for (const ScheduledRecording &entry : model->recording()->schedule())
        if (entry.id == m_entry.id)
            return false;
    return true;
}

QStringList ScheduleEditorModel::stationNames() const
{
    QStringList names;
    if (const AppModel *model = m_model)
        for (const Station &station : candidates(m_entry, *model))
            names.append(station.name);
    return names;
}

// Searches the same list as stationNames(), so the index fits those names. It is -1 without a
// model or when the entry's station has no identifier.
int ScheduleEditorModel::stationIndex() const
{
    const AppModel *model = m_model;
    if (!model)
        return -1;
    const QList<Station> stations = candidates(m_entry, *model);
    for (qsizetype i = 0; i < stations.size(); ++i)
        if (stations.at(i).id == m_entry.station.id)
            return int(i);
    return -1;
}

// The numbers here count Sunday as 1 and Saturday as 7, as toggleWeekday() expects them, unlike
// firstDayOfWeek(), which gives Qt's numbers.
QVariantList ScheduleEditorModel::weekdays() const
{
    const AppModel *model = m_model;
    const QLocale locale = model ? model->locale() : QLocale();
    QVariantList days;
    for (const qint64 number : ScheduleTexts::weekOrder(locale))
        days.append(QVariantMap{{QStringLiteral("number"), int(number)},
                                {QStringLiteral("title"), ScheduleTexts::shortWeekday(number, locale)},
                                {QStringLiteral("name"), ScheduleTexts::weekdayName(number, locale)},
                                {QStringLiteral("on"), m_entry.weekdays.contains(number)}});
    return days;
}

int ScheduleEditorModel::firstDayOfWeek() const
{
    const AppModel *model = m_model;
    return int((model ? model->locale() : QLocale()).firstDayOfWeek());
}

QString ScheduleEditorModel::localeName() const
{
    const AppModel *model = m_model;
    return (model ? model->locale() : QLocale()).name();
}

// The date and time getters and both start setters go through this, so they agree on the zone.
QDateTime ScheduleEditorModel::local() const
{
    const AppModel *model = m_model;
    return m_entry.start.toTimeZone(model ? model->recording()->timeZone() : QTimeZone::systemTimeZone());
}

QString ScheduleEditorModel::durationText() const
{
    const AppModel *model = m_model;
    return ScheduleTexts::durationText(m_entry.minutes, model ? model->locale() : QLocale());
}

QStringList ScheduleEditorModel::durationSteps() const
{
    const AppModel *model = m_model;
    const QLocale locale = model ? model->locale() : QLocale();
    QStringList steps;
    for (qint64 minutes = ScheduleTexts::leastMinutes; minutes <= ScheduleTexts::mostMinutes; minutes += ScheduleTexts::minuteStep)
        steps << ScheduleTexts::durationText(minutes, locale);
    return steps;
}

bool ScheduleEditorModel::canSave() const
{
    const AppModel *model = m_model;
    // A one-off run wholly past would only be dropped by the schedule, leaving nothing recorded.
    return model && !m_entry.station.streams.isEmpty() && (m_entry.repeats() || !m_entry.isOver(model->now()));
}

// Once a missing model and a station without streams are ruled out, the one reason left for
// canSave() to fail is a past one-off run.
QString ScheduleEditorModel::saveNote() const
{
    const AppModel *model = m_model;
    if (!model || m_entry.station.streams.isEmpty() || canSave())
        return {};
    return QCoreApplication::translate("Velumora", "Цей час уже минув.");
}

void ScheduleEditorModel::chooseStation(int index)
{
    const AppModel *model = m_model;
    if (!model)
        return;
    const QList<Station> stations = candidates(m_entry, *model);
    if (index < 0 || index >= stations.size())
        return;
    // The chosen station comes first in the next list, so an index holds only until changed is
    // emitted.
    m_entry.station = stations.at(index);
    Q_EMIT changed();
}

void ScheduleEditorModel::setWeekly(bool on)
{
    // Without this, switching on an already weekly entry would replace its chosen days with the
    // start's day alone.
    if (on == weekly())
        return;
    m_entry.weekdays.clear();
    // The local date matters: 23:30 UTC on Monday is already Tuesday in a zone two hours ahead.
    if (on)
        m_entry.weekdays.insert(ScheduledRecording::weekday(local().date()));
    Q_EMIT changed();
}

void ScheduleEditorModel::toggleWeekday(int number)
{
    if (number < 1 || number > 7)
        return;
    // remove() tells whether the day was set. Taking away the last day leaves the same empty set
    // as setWeekly(false).
    if (!m_entry.weekdays.remove(number))
        m_entry.weekdays.insert(number);
    Q_EMIT changed();
}

void ScheduleEditorModel::setStart(const QDate &date, const QTime &time)
{
    const AppModel *model = m_model;
    const QTimeZone zone = model ? model->recording()->timeZone() : QTimeZone::systemTimeZone();
    if (!date.isValid() || !time.isValid())
        return;
    // When the zone yields no moment for this date and time, the old start stays and nothing is
    // announced, as with an invalid date such as 30 February.
    if (const std::optional<QDateTime> start = ScheduledRecording::moment(date, time, zone)) {
        m_entry.start = start->toUTC();
        Q_EMIT changed();
    }
}

void ScheduleEditorModel::setStartDate(int year, int month, int day)
{
    setStart(QDate(year, month, day), local().time());
}

void ScheduleEditorModel::setStartTime(int hour, int minute)
{
    setStart(local().date(), QTime(hour, minute));
}

void ScheduleEditorModel::step(int direction)
{
    m_entry.minutes = ScheduleTexts::stepped(m_entry.minutes, direction);
    Q_EMIT changed();
}

void ScheduleEditorModel::save()
{
    AppModel *model = m_model;
    if (!model || !canSave())
        return;
    // If the schedule refuses the entry, the sheet stays open with the edits intact.
    if (model->recording()->saveSchedule(m_entry))
        dismiss();
}

void ScheduleEditorModel::remove()
{
    AppModel *model = m_model;
    if (!model)
        return;
    model->recording()->removeSchedule(m_entry.id);
    dismiss();
}

void ScheduleEditorModel::cancel()
{
    dismiss();
}

void ScheduleEditorModel::dismiss()
{
    if (AppModel *model = m_model)
        model->navigation()->setSheet(std::nullopt);
}
