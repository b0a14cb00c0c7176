/*
 * Mirrors the schedule as list rows. A change in the schedule or in its running recordings builds
 * a complete new list, which is then merged into the shown rows by entry identifier, with each
 * step announced to the view. The row actions don't touch the rows: they go to the recording part
 * or open the editor sheet, and the rows follow when its signals arrive.
 */
#include "Velumora/Model/ViewModels/ScheduleRowsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"

#include <QVariantMap>

ScheduleRowsModel::ScheduleRowsModel(QObject *parent) : QAbstractListModel(parent) {}

void ScheduleRowsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Recording::scheduleChanged, &Recording::scheduledRunsChanged}, this, &ScheduleRowsModel::refresh);
    // The rows are refilled before modelChanged, so its listeners find the new model's entries.
    refresh();
    Q_EMIT modelChanged();
}

KeyedRows::Announcer ScheduleRowsModel::announcer()
{
    // Qt counts a move's destination before the row is taken out, so a move down needs one more:
    // from 1 to 3 passes 4, while from 3 to 1 passes 1.
    return {[this](int f, int l) { beginRemoveRows({}, f, l); }, [this] { endRemoveRows(); },
            [this](int f, int l) { beginInsertRows({}, f, l); }, [this] { endInsertRows(); },
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); }, [this] { endMoveRows(); },
            [this](int f, int l) { Q_EMIT dataChanged(index(f), index(l)); }};
}

void ScheduleRowsModel::refresh()
{
    // Without a model this stays empty, which clears the list.
    QList<Row> next;
    if (AppModel *model = m_model) {
        const QLocale locale = model->locale();
        const QTimeZone zone = model->recording()->timeZone();
        for (const ScheduledRecording &entry : model->recording()->schedule())
            next.append(Row{entry, ScheduleTexts::summary(entry, locale, zone), model->recording()->scheduledRuns().contains(entry.id)});
    }
    // The identifier is the key, so an edited entry is still the same row although its summary
    // differs.
    KeyedRows::apply(m_rows, next, [](const Row &row) { return row.entry.id; }, announcer());
    Q_EMIT rowsChanged();
}

int ScheduleRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ScheduleRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and foreign indexes, so the row lookup below stays within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const Station &station = row.entry.station;
    switch (role) {
    case IdRole: return row.entry.id.toString(QUuid::WithoutBraces);
    case StationRole:
        return QVariantMap{{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
    case NameRole: return station.name;
    case SummaryRole: return row.summary;
    case EnabledRole: return row.entry.isEnabled;
    case RecordingRole: return row.recording;
    default: return {};
    }
}

QHash<int, QByteArray> ScheduleRowsModel::roleNames() const
{
    return {{IdRole, "entryID"}, {StationRole, "station"}, {NameRole, "name"}, {SummaryRole, "summary"}, {EnabledRole, "isEnabled"}, {RecordingRole, "isRecording"}};
}

void ScheduleRowsModel::setEnabled(const QString &id, bool enabled) const
{
    // Text that is no identifier gives a null one, which is ignored.
    const QUuid uuid = QUuid::fromString(id);
    if (AppModel *model = m_model; model && !uuid.isNull())
        model->recording()->setSchedule(uuid, enabled);
}

void ScheduleRowsModel::edit(const QString &id) const
{
    const QUuid uuid = QUuid::fromString(id);
    AppModel *model = m_model;
    if (!model || uuid.isNull())
        return;
    // The entry is looked up in the schedule itself, so one that has gone opens no sheet.
    for (const ScheduledRecording &entry : model->recording()->schedule())
        if (entry.id == uuid) {
            model->navigation()->setSheet(AppSheet::scheduleEditor(entry));
            return;
        }
}

void ScheduleRowsModel::remove(const QString &id) const
{
    const QUuid uuid = QUuid::fromString(id);
    if (AppModel *model = m_model; model && !uuid.isNull())
        model->recording()->removeSchedule(uuid);
}
