/*
 * Flattens the library's tree into a list model, depth first, with each folder row followed at
 * once by its contents. setModel() and the model's libraryChanged both run rebuild(), which
 * replaces all rows inside one model reset; data() then reads only those rows.
 */
#include "Velumora/Model/LibraryRowsStandIn.h"

#include "Velumora/Model/AppModel.h"

#include <functional>

LibraryRowsStandIn::LibraryRowsStandIn(QObject *parent) : QAbstractListModel(parent) {}

void LibraryRowsStandIn::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &AppModel::libraryChanged, this, &LibraryRowsStandIn::rebuild);
    // Also runs without a model, which empties the list.
    rebuild();
    Q_EMIT modelChanged();
}

int LibraryRowsStandIn::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LibraryRowsStandIn::data(const QModelIndex &index, int role) const
{
    // Also refuses an index of another model or beyond the rows, so at() stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IsFolderRole: return row.isFolder;
    case StationIDRole: return row.stationID;
    case NameRole: return row.name;
    case TagsRole: return row.tags;
    case DepthRole: return row.depth;
    case ParentRole: return row.parent;
    case PositionRole: return row.position;
    default: return {};
    }
}

QHash<int, QByteArray> LibraryRowsStandIn::roleNames() const
{
    return {{IsFolderRole, "isFolder"}, {StationIDRole, "stationID"}, {NameRole, "name"}, {TagsRole, "tags"},
            {DepthRole, "depth"},       {ParentRole, "parentFolder"}, {PositionRole, "position"}};
}

void LibraryRowsStandIn::rebuild()
{
    beginResetModel();
    m_rows.clear();
    if (m_model) {
        const Library &library = m_model->library();
        // A std::function, since the lambda must call itself by name for nested folders.
        std::function<void(const QList<LibraryNode> &, const QString &, int)> add = [&](const QList<LibraryNode> &nodes, const QString &parent, int depth) {
            for (int i = 0; i < nodes.size(); ++i) {
                if (const QString *id = nodes.at(i).asStation()) {
                    // The library's own copy of a station wins over the catalog's.
                    const std::optional<Station> station =
                        library.stations.contains(*id) ? std::optional<Station>(library.stations.value(*id)) : m_model->catalog().station(*id);
                    // A station found in neither gets no row, yet i still counts it: with the
                    // second of three missing, the positions are 0 and 2.
                    if (station)
                        m_rows.append({false, *id, station->name, station->tags, depth, parent, i});
                } else if (const LibraryFolder *folder = nodes.at(i).asFolder()) {
                    m_rows.append({true, {}, folder->name, {}, depth, parent, i});
                    // Children name their folder in upper case without braces, the form
                    // DragPayload::folderText() writes.
                    add(folder->items, folder->id.toString(QUuid::WithoutBraces).toUpper(), depth + 1);
                }
            }
        };
        add(library.items, QString(), 0);
    }
    endResetModel();
}
