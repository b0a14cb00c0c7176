#include "Velumora/Model/ViewModels/ActiveRecordingsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/ViewModels/RecordingTexts.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

ActiveRecordingsModel::ActiveRecordingsModel(QObject *parent) : QAbstractListModel(parent) {}

void ActiveRecordingsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Recording::recordingStatusChanged, &Recording::scheduledRunsChanged, &Player::currentStationChanged}, this,
                    &ActiveRecordingsModel::refresh);
    refresh();
    Q_EMIT modelChanged();
}

KeyedRows::Announcer ActiveRecordingsModel::announcer()
{
    return {[this](int f, int l) { beginRemoveRows({}, f, l); }, [this] { endRemoveRows(); },
            [this](int f, int l) { beginInsertRows({}, f, l); }, [this] { endInsertRows(); },
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); }, [this] { endMoveRows(); },
            [this](int f, int l) { Q_EMIT dataChanged(index(f), index(l)); }};
}

void ActiveRecordingsModel::refresh()
{
    QList<Row> next;
    if (AppModel *model = m_model) {
        const Recorder::Status &status = model->recording()->recordingStatus();
        const std::optional<Station> &current = model->player()->currentStation();
        if (current && (status.isRecording || status.isSavingSong)) {
            Row row;
            row.key = QLatin1String(mainKey);
            row.station = *current;
            if (status.isRecording) {
                row.detail = status.file.value_or(QString());
                row.started = status.started;
                row.canStop = true;
            } else {
                row.detail = QCoreApplication::translate("Velumora", "Зберігається пісня, що грає");
            }
            next.append(row);
        }
        QList<std::shared_ptr<ScheduledRun>> runs = model->recording()->scheduledRuns().values();
        std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) {
            if (a->interval().start != b->interval().start)
                return a->interval().start < b->interval().start;
            return a->entryID().toString() < b->entryID().toString();
        });
        const QTimeZone zone = model->recording()->timeZone();
        const QLocale locale = model->locale();
        for (const auto &run : std::as_const(runs)) {
            Row row;
            row.key = run->entryID().toString(QUuid::WithoutBraces);
            row.station = run->station();
            row.detail = QCoreApplication::translate("Velumora", "За розкладом, до %1")
                             .arg(locale.toString(run->interval().end.toTimeZone(zone).time(), QLocale::ShortFormat));
            row.started = run->interval().start;
            row.canStop = true;
            next.append(row);
        }
    }
    KeyedRows::apply(m_rows, next, [](const Row &row) { return row.key; }, announcer());
    Q_EMIT rowsChanged();
}

int ActiveRecordingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActiveRecordingsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KeyRole: return row.key;
    case StationRole:
        return QVariantMap{{QStringLiteral("id"), row.station.id}, {QStringLiteral("name"), row.station.name}, {QStringLiteral("tags"), row.station.tags}};
    case NameRole: return row.station.name;
    case DetailRole: return row.detail;
    case StartedRole: return row.started ? double(row.started->toMSecsSinceEpoch()) : -1.0;
    case CanStopRole: return row.canStop;
    default: return {};
    }
}

QHash<int, QByteArray> ActiveRecordingsModel::roleNames() const
{
    return {{KeyRole, "key"}, {StationRole, "station"}, {NameRole, "name"}, {DetailRole, "detail"}, {StartedRole, "startedMs"}, {CanStopRole, "canStop"}};
}

QStringList ActiveRecordingsModel::keys() const
{
    QStringList keys;
    for (const Row &row : m_rows)
        keys.append(row.key);
    return keys;
}

void ActiveRecordingsModel::stop(const QString &key) const
{
    AppModel *model = m_model;
    if (!model)
        return;
    if (key == QLatin1String(mainKey)) {
        // Saving a song has no stop: the toggle would start a recording instead.
        if (model->recording()->recordingStatus().isRecording)
            model->recording()->toggleRecording();
        return;
    }
    const QUuid id = QUuid::fromString(key);
    if (!id.isNull() && model->recording()->scheduledRuns().contains(id))
        model->recording()->setSchedule(id, false);
}

QString ActiveRecordingsModel::elapsed(double startedMs, double nowMs)
{
    if (startedMs < 0)
        return {};
    return RecordingTexts::duration((nowMs - startedMs) / 1000.0);
}

double ActiveRecordingsModel::nowMs() const
{
    const AppModel *model = m_model;
    return double((model ? model->now() : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch());
}
