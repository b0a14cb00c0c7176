/*
 * Serves a list of rows to QML views and swaps it in one model reset when setRows brings a
 * different one.
 */
#include "Velumora/Model/ViewModels/StatsRowsModel.h"

#include <QVariantMap>

StatsRowsModel::StatsRowsModel(QObject *parent) : QAbstractListModel(parent) {}

void StatsRowsModel::setRows(const QList<Row> &rows)
{
    // An equal list causes no reset, which would make the views build their delegates again.
    if (rows == m_rows)
        return;
    // Compared before m_rows is replaced but announced after the reset has ended, so a listener
    // already reads the new count.
    const bool counted = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}

int StatsRowsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StatsRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case ValueRole: return row.value;
    case ShareRole: return row.share;
    case HueRole: return row.hue;
    case PositionRole: return index.row() + 1;
    case StationRole:
        return QVariantMap{{QStringLiteral("id"), row.id}, {QStringLiteral("name"), row.name}, {QStringLiteral("tags"), row.tags}};
    case CanPlayRole: return row.canPlay;
    default: return {};
    }
}

QHash<int, QByteArray> StatsRowsModel::roleNames() const
{
    return {{IdRole, "rowID"},   {NameRole, "name"},         {ValueRole, "value"},     {ShareRole, "share"},
            {HueRole, "hue"},    {PositionRole, "position"}, {StationRole, "station"}, {CanPlayRole, "canPlay"}};
}
