/*
 * Holds the found stations as list rows and hands their fields to QML by role. setStations is the
 * one way in and picks the smallest change signal that fits the new list.
 */
#include "Velumora/Model/Parts/WorldStationsModel.h"

#include "Velumora/Model/Genre.h"

WorldStationsModel::WorldStationsModel(QObject *parent) : QAbstractListModel(parent) {}

void WorldStationsModel::setStations(const QList<Station> &stations)
{
    if (stations == m_stations)
        return;
    const qsizetype shown = m_stations.size();
    // The shown list must be an exact prefix of the new one. Growing from 60 to 120 stations
    // inserts rows 60 to 119, which spares the view a reset; an empty list is a prefix of
    // anything, so first results are inserted too.
    if (stations.size() > shown && std::equal(m_stations.cbegin(), m_stations.cend(), stations.cbegin())) {
        beginInsertRows({}, int(shown), int(stations.size() - 1));
        m_stations = stations;
        endInsertRows();
    } else {
        beginResetModel();
        m_stations = stations;
        endResetModel();
    }
    Q_EMIT countChanged();
}

int WorldStationsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: its rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_stations.size());
}

QVariant WorldStationsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_stations.size())
        return {};
    const Station &station = m_stations[index.row()];
    switch (role) {
    case IdRole:
        return station.id;
    case Qt::DisplayRole:
    case NameRole:
        return station.name;
    case StationRole:
        // What the artwork and the cards read.
        return QVariantMap {{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
    case SubtitleRole:
        return subtitle(station);
    case HomepageRole:
        // Only http(s) pages come this far; the record's conversion drops the others.
        return station.homepage ? station.homepage->toString() : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> WorldStationsModel::roleNames() const
{
    // Replaces the default names, so QML sees just these five roles.
    return {{IdRole, QByteArrayLiteral("stationId")}, {NameRole, QByteArrayLiteral("name")}, {StationRole, QByteArrayLiteral("station")},
            {SubtitleRole, QByteArrayLiteral("subtitle")}, {HomepageRole, QByteArrayLiteral("homepage")}};
}
