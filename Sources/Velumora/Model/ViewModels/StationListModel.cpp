/*
 * Serves a flat list of stations to a view, with subtitles worked out on each read rather than
 * stored. setStations() is the one place that replaces the rows, and it does so by a full reset.
 */
#include "Velumora/Model/ViewModels/StationListModel.h"

#include "Velumora/Model/Genre.h"

#include <QVariantMap>

StationListModel::StationListModel(QObject *parent) : QAbstractListModel(parent) {}

void StationListModel::setStations(const QList<Station> &stations)
{
    if (stations == m_stations)
        return;
    // Compared before the assignment, which would lose the old size; countChanged() waits until
    // the reset is over, so its handlers meet the new rows.
    const bool sameCount = stations.size() == m_stations.size();
    beginResetModel();
    m_stations = stations;
    endResetModel();
    if (!sameCount)
        Q_EMIT countChanged();
}

void StationListModel::retranslate()
{
    // An empty list has no first or last index to announce.
    if (!m_stations.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_stations.size()) - 1), {SubtitleRole});
}

int StationListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_stations.size());
}

QVariant StationListModel::data(const QModelIndex &index, int role) const
{
    // Also turns away rows out of range, so at() below gets a valid position.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Station &station = m_stations.at(index.row());
    switch (role) {
    case IdRole: return station.id;
    case Qt::DisplayRole:
    case NameRole: return station.name;
    case StationRole:
        return QVariantMap{{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
    case SubtitleRole: return subtitle(station);
    default: return {};
    }
}

QHash<int, QByteArray> StationListModel::roleNames() const
{
    return {{IdRole, "stationId"}, {NameRole, "name"}, {StationRole, "station"}, {SubtitleRole, "subtitle"}};
}
