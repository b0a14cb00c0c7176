/*
 * Serves a player entry's stations to QML as a flat list whose rows are computed on demand from
 * the one stored entry. A new entry arrives through setEntry, which resets the list only when
 * something the rows are built from has changed. The role names registered here are what delegates
 * bind to, so they must stay in step with the cases in data.
 */
#include "VelumoraWidget/Views/WidgetStations.h"

#include "VelumoraWidget/Views/WidgetLooks.h"
#include "VelumoraWidget/Views/WidgetPictures.h"

void WidgetStations::setEntry(const PlayerEntry &entry)
{
    // These four fields are all of the entry that the rows compare as changed; when they match,
    // the entry is stored without a reset, so views keep their delegates.
    if (entry.snapshot.stations == m_entry.snapshot.stations && entry.snapshot.station == m_entry.snapshot.station
        && entry.snapshot.state == m_entry.snapshot.state && entry.artwork == m_entry.artwork) {
        m_entry = entry;
        return;
    }
    // The entry must change between the two calls, because rowCount and data read it directly.
    beginResetModel();
    m_entry = entry;
    endResetModel();
}

void WidgetStations::retranslate()
{
    beginResetModel();
    endResetModel();
}

int WidgetStations::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entry.snapshot.stations.size());
}

QVariant WidgetStations::data(const QModelIndex &index, int role) const
{
    // The row check keeps at() below from being reached with an index past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const WidgetSnapshot &snapshot = m_entry.snapshot;
    const WidgetSnapshot::Item &item = snapshot.stations.at(index.row());
    // With no station in the snapshot, no row is current.
    const bool current = snapshot.station && snapshot.station->id == item.id;
    switch (role) {
    case IdRole:
        return item.id;
    case NameRole:
        return item.name;
    case PictureRole:
        return WidgetPictures::source(m_entry, item.artwork);
    case InitialRole:
        return WidgetLooks::initial(item.name);
    case FirstColorRole:
        return WidgetLooks::tileColors(item.id).first;
    case SecondColorRole:
        return WidgetLooks::tileColors(item.id).second;
    case CurrentRole:
        return current;
    case ActiveRole:
        return current && WidgetSnapshot::isActive(snapshot.state);
    case LabelRole:
        return WidgetLooks::stationLabel(item.name);
    case PlayerRole:
        return QVariant::fromValue(m_player);
    default:
        return {};
    }
}

QHash<int, QByteArray> WidgetStations::roleNames() const
{
    return {
        {IdRole, "stationID"}, {NameRole, "name"}, {PictureRole, "picture"}, {InitialRole, "initial"},
        {FirstColorRole, "firstColor"}, {SecondColorRole, "secondColor"}, {CurrentRole, "current"},
        {ActiveRole, "active"}, {LabelRole, "label"}, {PlayerRole, "player"},
    };
}
