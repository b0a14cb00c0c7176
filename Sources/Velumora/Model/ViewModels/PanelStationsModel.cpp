/*
 * Holds a snapshot of stations as list rows for QML. Setting the model connects the library's tree
 * signal to refresh, which merges catalog and library through myStations, cuts the result and
 * resets the rows only if they differ. Both data and play read that snapshot, so a click acts on
 * the list as it was last announced.
 */
#include "Velumora/Model/ViewModels/PanelStationsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/NowPlayingModel.h"

#include <QSet>

PanelStationsModel::PanelStationsModel(QObject *parent) : QAbstractListModel(parent) {}

void PanelStationsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&StationLibrary::treeChanged}, this, &PanelStationsModel::refresh);
    Q_EMIT modelChanged();
    refresh();
}

void PanelStationsModel::refresh()
{
    QList<Station> stations = m_model ? myStations(m_model->catalog(), m_model->library()->tree()) : QList<Station>();
    // The size test matters because resize would pad a shorter list with empty stations: eleven
    // become eight, while five stay five.
    if (stations.size() > limit)
        stations.resize(limit);
    if (stations == m_stations)
        return;
    // The sizes are compared before m_stations is overwritten, and countChanged waits until the
    // reset has ended, so its handlers read the new count.
    const bool counted = stations.size() != m_stations.size();
    beginResetModel();
    m_stations = stations;
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}

QList<Station> PanelStationsModel::myStations(const StationCatalog &catalog, const Library &library)
{
    QList<Station> stations;
    QSet<QString> seen;
    const auto add = [&](const Station &station) {
        if (!seen.contains(station.id)) {
            seen.insert(station.id);
            stations << station;
        }
    };
    for (const Station &station : catalog.featured())
        add(station);
    for (const QString &id : library.stationIDs()) {
        // add would drop a repeated identifier anyway; skipping it here also spares the lookups.
        if (seen.contains(id))
            continue;
        // The catalog's entry is preferred to the library's stored one, and an identifier found in
        // neither adds no row.
        if (const auto known = catalog.station(id))
            add(*known);
        else if (const auto own = library.stations.constFind(id); own != library.stations.constEnd())
            add(*own);
    }
    return stations;
}

void PanelStationsModel::play(const QString &stationID)
{
    if (!m_model)
        return;
    for (const Station &station : std::as_const(m_stations))
        if (station.id == stationID) {
            // myStations lets each identifier in once, so the first match is the only one and the
            // search ends here.
            m_model->player()->play(station);
            return;
        }
}

int PanelStationsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stations.size());
}

QVariant PanelStationsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Station &station = m_stations.at(index.row());
    switch (role) {
    case IdRole:
        return station.id;
    case Qt::DisplayRole:
    case NameRole:
        return station.name;
    case StationRole:
        return NowPlayingModel::artworkStation(station.id, station.name, station.tags);
    default:
        return {};
    }
}

QHash<int, QByteArray> PanelStationsModel::roleNames() const
{
    return {{IdRole, QByteArrayLiteral("stationId")}, {NameRole, QByteArrayLiteral("name")}, {StationRole, QByteArrayLiteral("station")}};
}
