/*
 * Serves a picker's rows from a stored list, with an extra first row for no filter. That row is
 * not in m_entries, so row n reads entry n - 1, and count, rowOf and the readers must keep to this
 * shift.
 */
#include "Velumora/Model/Parts/WorldFiltersModel.h"

#include <QCoreApplication>

WorldFiltersModel::WorldFiltersModel(const char *allKey, QObject *parent) : QAbstractListModel(parent), m_allKey(allKey) {}

void WorldFiltersModel::setEntries(const QList<Entry> &entries)
{
    // An equal list causes no reset, which would cost the views their selection.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
    Q_EMIT countChanged();
}

int WorldFiltersModel::rowOf(const QString &value) const
{
    if (value.isEmpty())
        return 0;
    // With the values DE and FR, FR is found at i = 1 and gives row 2.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].value == value)
            return int(i) + 1;
    return 0;
}

QString WorldFiltersModel::valueAt(int row) const
{
    return row >= 1 && row <= m_entries.size() ? m_entries[row - 1].value : QString();
}

QString WorldFiltersModel::labelAt(int row) const
{
    // Translated at each call, so a later read follows a language change.
    if (row == 0)
        return QCoreApplication::translate("Velumora", m_allKey);
    return row >= 1 && row <= m_entries.size() ? m_entries[row - 1].label : QString();
}

int WorldFiltersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WorldFiltersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case ValueRole:
        return valueAt(index.row());
    case Qt::DisplayRole:
    case LabelRole:
        return labelAt(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> WorldFiltersModel::roleNames() const
{
    return {{ValueRole, QByteArrayLiteral("value")}, {LabelRole, QByteArrayLiteral("label")}};
}
