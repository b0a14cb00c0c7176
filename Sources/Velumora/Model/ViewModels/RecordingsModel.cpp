/*
 * Shows the finished recordings as list rows ordered by day and start, and hands actions on a row
 * to the model by identifier. Each change of the recordings or their folder runs refresh, which
 * sorts the tracks, prepares the texts that depend on zone and date, and applies the difference to
 * m_rows through the announcer. The remaining texts are made in data when a view asks. Actions
 * never edit the rows themselves; a change shows once the recording part signals it.
 */
#include "Velumora/Model/ViewModels/RecordingsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/HistoryDays.h"
#include "Velumora/Model/ViewModels/RecordingTexts.h"
#include "Velumora/Model/ViewModels/ScheduleEditorModel.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"

#include <QVariantMap>

#include <algorithm>

RecordingsModel::RecordingsModel(QObject *parent) : QAbstractListModel(parent) {}

void RecordingsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The folder matters even when no recording changes, because the subtitle shows it while the
    // list is empty.
    m_model.connect({&Recording::recordingsChanged, &Recording::recordingFolderChanged}, this, &RecordingsModel::refresh);
    // The rows hold no station from the library; data looks it up at each read. A change there
    // therefore needs no new rows, only a notice that StationRole is to be read again. The guard
    // avoids an invalid range when there are no rows.
    m_model.connect({&StationLibrary::treeChanged}, this, [this] {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {StationRole});
    });
    // The rows are filled before modelChanged, so its handlers already find the new model's
    // recordings.
    refresh();
    Q_EMIT modelChanged();
}

// Gives KeyedRows the calls Qt demands around each edit of the rows. Qt counts a move's target
// before the row is taken out and inserts ahead of it, hence the extra one when moving down: from
// 1 to 3 passes 4, while from 3 to 1 passes 1.
KeyedRows::Announcer RecordingsModel::announcer()
{
    return {[this](int f, int l) { beginRemoveRows({}, f, l); }, [this] { endRemoveRows(); },
            [this](int f, int l) { beginInsertRows({}, f, l); }, [this] { endInsertRows(); },
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); }, [this] { endMoveRows(); },
            [this](int f, int l) { Q_EMIT dataChanged(index(f), index(l)); }};
}

void RecordingsModel::refresh()
{
    AppModel *model = m_model;
    const QList<RecordedTrack> tracks = model ? model->recording()->recordings() : QList<RecordedTrack>();
    const QTimeZone zone = model ? model->recording()->timeZone() : QTimeZone::systemTimeZone();
    // The locale is kept for data, which formats sizes later; the date below is fixed for this
    // run, so day titles are relative to the day of the last refresh.
    m_locale = model ? model->locale() : QLocale();
    const QDate today = LocalCalendar::dateOf(model ? model->now() : QDateTime::currentDateTimeUtc(), zone);

    // Newest day first; within a day the latest start first, equal starts in the list's order.
    QList<qsizetype> order;
    // Positions are sorted instead of tracks, which leaves the model's list as it is and avoids
    // moving whole records about.
    for (qsizetype i = 0; i < tracks.size(); ++i)
        order.append(i);
    // Days are taken in the recording part's zone, the same one used for the titles, so rows under
    // one title stay together. Starts at 09:00, 21:00 and 21:00 on one day come out as second,
    // third, first.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const QDate dayA = LocalCalendar::dateOf(tracks.at(a).started, zone);
        const QDate dayB = LocalCalendar::dateOf(tracks.at(b).started, zone);
        if (dayA != dayB)
            return dayA > dayB;
        return tracks.at(a).started > tracks.at(b).started;
    });
    QList<Row> next;
    for (const qsizetype i : std::as_const(order)) {
        const RecordedTrack &track = tracks.at(i);
        const QDate day = LocalCalendar::dateOf(track.started, zone);
        // The title and time are stored with the row because they need the zone and today's date,
        // which data doesn't have.
        next.append(Row{track, HistoryDays::dayTitle(day, today, m_locale),
                        m_locale.toString(track.started.toTimeZone(zone).time(), QLocale::ShortFormat)});
    }
    // The track's identifier is the key that ties an old row to its new version, so the view hears
    // of single edits and need not drop its scroll position as it would after a reset.
    KeyedRows::apply(m_rows, next, [](const Row &row) { return row.track.id; }, announcer());
    // Set before rowsChanged, so whoever reacts to that signal reads a subtitle that matches the
    // rows.
    m_subtitle = RecordingTexts::subtitle(tracks, model ? model->recording()->recordingFolder().toLocalFile() : QString(), m_locale);
    Q_EMIT rowsChanged();
}

int RecordingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordingsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const RecordedTrack &track = row.track;
    switch (role) {
    // QML gets the identifier as text without braces and gives text back to open, reveal and
    // moveToTrash, which pass it on unparsed.
    case IdRole: return track.id.toString(QUuid::WithoutBraces);
    // A recording without a title is headed by its station's name; its second line then leaves the
    // station out, so the name isn't shown twice.
    case TitleRole: return track.title.value_or(track.stationName);
    case SecondLineRole: return RecordingTexts::secondLine(track);
    case TimeRole: return row.time;
    case DurationRole: return RecordingTexts::duration(track.seconds);
    case SizeRole: return RecordingTexts::fileSize(track.bytes, m_locale);
    case BadgeRole: return RecordingTexts::badge(track.path);
    case ScheduledRole: return track.scheduled;
    case StationRole: {
        const Station station = stationOf(track, m_model);
        // A map of plain values lets QML read the fields by name without knowing the Station type.
        return QVariantMap{{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
    }
    case DayTitleRole: return row.dayTitle;
    default: return {};
    }
}

QHash<int, QByteArray> RecordingsModel::roleNames() const
{
    return {{IdRole, "recordingID"}, {TitleRole, "title"},         {SecondLineRole, "secondLine"}, {TimeRole, "time"},
            {DurationRole, "duration"}, {SizeRole, "size"},        {BadgeRole, "badge"},           {ScheduledRole, "scheduled"},
            {StationRole, "station"},   {DayTitleRole, "dayTitle"}};
}

QList<QUuid> RecordingsModel::shownIDs() const
{
    QList<QUuid> ids;
    for (const Row &row : m_rows)
        ids.append(row.track.id);
    return ids;
}

Station RecordingsModel::stationOf(const RecordedTrack &track, const AppModel *model)
{
    // The library's entry wins, so later edits to a station show on old recordings. For a station
    // no longer there, the recording's own identifier and name are used and the other fields, tags
    // included, keep their defaults.
    if (model)
        if (std::optional<Station> known = model->library()->station(track.stationID))
            return *known;
    Station bare;
    bare.id = track.stationID;
    bare.name = track.stationName;
    return bare;
}

void RecordingsModel::open(const QString &id) const
{
    if (AppModel *model = m_model)
        model->recording()->openRecording(id);
}

void RecordingsModel::reveal(const QString &id) const
{
    if (AppModel *model = m_model)
        model->recording()->revealRecording(id);
}

void RecordingsModel::moveToTrash(const QString &id) const
{
    // The row stays until recordingsChanged brings a refresh, so a deletion that changes nothing
    // in the model leaves the list as it was.
    if (AppModel *model = m_model)
        model->recording()->deleteRecording(id);
}

void RecordingsModel::openFolder() const
{
    if (AppModel *model = m_model)
        model->recording()->openRecordingsFolder();
}

void RecordingsModel::newSchedule() const
{
    AppModel *model = m_model;
    if (!model)
        return;
    // This only opens the editor with a blank draft made from the current model; nothing is
    // scheduled at this point.
    model->navigation()->setSheet(AppSheet::scheduleEditor(ScheduleEditorModel::blank(*model)));
}

void RecordingsModel::forgetMissing() const
{
    if (AppModel *model = m_model)
        model->recording()->forgetMissingRecordings();
}
