/*
 * Flattens the library tree into sidebar rows and updates them in small steps, so that views keep
 * the rows that stay. Signals from the library, navigation and player all lead to refresh. It has
 * computeRows build the complete wanted list, with appendNodes walking the open folders, and then
 * removes, moves, inserts and updates rows until the held list equals it. Rows are matched by key,
 * so keys must be unique within a list and stay the same while a row's values change.
 */
#include "Velumora/Model/ViewModels/LibraryRowsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/StationDraft.h"
#include "Velumora/Model/ViewModels/LibraryActions.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/LibraryFolder.h"
#include "VelumoraCore/PlaybackState.h"

#include <QSet>

namespace {

QVariantMap stationValue(const Station &station)
{
    return {{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
}

} // namespace

LibraryRowsModel::LibraryRowsModel(QObject *parent) : QAbstractListModel(parent) {}

void LibraryRowsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&StationLibrary::treeChanged, &Navigation::collapsedFoldersChanged, &Navigation::renamingFolderChanged,
                     &Navigation::selectionChanged, &Navigation::searchTextChanged, &Player::currentStationChanged,
                     &Player::stateChanged},
                    this, &LibraryRowsModel::refresh);
    refresh();
    Q_EMIT modelChanged();
}

int LibraryRowsModel::renamingRow() const
{
    // Gives the first row being renamed, or -1 when there is none, which includes a renamed folder
    // hidden in a collapsed one.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).renaming)
            return row;
    return -1;
}

int LibraryRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LibraryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return row.kind;
    case IsFolderRole: return row.kind == folder;
    case DepthRole: return row.depth;
    case ParentRole: return row.parent;
    case NodeIndexRole: return row.nodeIndex;
    case FolderRole: return row.folder;
    case StationIDRole: return row.stationID;
    case StationRole: return row.station;
    case Qt::DisplayRole:
    case NameRole: return row.name;
    case CountRole: return row.count;
    case ExpandedRole: return row.expanded;
    case SelectedRole: return row.selected;
    case RenamingRole: return row.renaming;
    case CurrentRole: return row.current;
    case PlayingRole: return row.playing;
    case PayloadRole:
        // The drag text is derived on request from the row's own id and is not stored in the row.
        return row.kind == folder ? LibraryActions::folderPayload(row.folder) : LibraryActions::stationPayload(row.stationID);
    default: return {};
    }
}

QHash<int, QByteArray> LibraryRowsModel::roleNames() const
{
    return {
        {KindRole, "kind"}, {IsFolderRole, "isFolder"},         {DepthRole, "depth"},       {ParentRole, "parentFolder"}, {NodeIndexRole, "nodeIndex"},
        {FolderRole, "folder"},     {StationIDRole, "stationID"}, {StationRole, "station"},    {NameRole, "name"},
        {CountRole, "count"},       {ExpandedRole, "expanded"}, {SelectedRole, "selected"},   {RenamingRole, "renaming"},
        {PayloadRole, "payload"},   {CurrentRole, "current"},   {PlayingRole, "playing"},
    };
}

void LibraryRowsModel::markCurrent(Row &row, const Station &station) const
{
    row.current = m_model->player()->isCurrent(station);
    // Playing implies current: the player's state is that of its current station, so other rows
    // stay unmarked while it plays. The model must be set.
    row.playing = row.current && m_model->player()->state().kind() == PlaybackState::playing;
}

QString LibraryRowsModel::uniqueKey(const QString &identity, QHash<QString, int> &seen)
{
    // A new identity starts at 0, so the same station in two places gets "s:x#0" and "s:x#1". The
    // numbers follow the order in the list: when the first goes, the second becomes "#0" and takes
    // over its row.
    const int occurrence = seen[identity]++;
    return identity + QLatin1Char('#') + QString::number(occurrence);
}

QList<LibraryRowsModel::Row> LibraryRowsModel::computeRows() const
{
    QList<Row> rows;
    if (!m_model)
        return rows;
    QHash<QString, int> seen;
    const Library &library = m_model->library()->tree();
    // Featured stations lead the list only while the library does not hold them. Once added they
    // appear through the tree, at their place there.
    for (const Station &featured : m_model->catalog().featured()) {
        if (library.contains(featured.id))
            continue;
        Row row;
        row.key = uniqueKey(QLatin1String("s:") + featured.id, seen);
        row.stationID = featured.id;
        row.station = stationValue(featured);
        row.name = featured.name;
        markCurrent(row, featured);
        rows.append(row);
    }
    // The same seen table goes through the whole walk, because keys must be unique across all
    // levels and not just within one folder.
    appendNodes(rows, library.items, QString(), 0, seen);
    return rows;
}

void LibraryRowsModel::appendNodes(QList<Row> &rows, const QList<LibraryNode> &nodes, const QString &parent, int depth,
                                   QHash<QString, int> &seen) const
{
    const auto &selection = m_model->navigation()->selection();
    const bool searching = !m_model->navigation()->searchText().isEmpty();
    for (int i = 0; i < nodes.size(); ++i) {
        const LibraryNode &node = nodes.at(i);
        if (const QString *id = node.asStation()) {
            const auto station = m_model->library()->station(*id);
            // A station that cannot be looked up gets no row, but its place still counts.
            if (!station)
                continue;
            Row row;
            row.key = uniqueKey(QLatin1String("s:") + *id, seen);
            row.depth = depth;
            row.parent = parent;
            // The position among the folder's nodes, not among the visible rows. If node 0 has no
            // station to show, node 1 is the first row and still carries 1, which is the numbering
            // a drop position uses.
            row.nodeIndex = i;
            row.stationID = *id;
            row.station = stationValue(*station);
            row.name = station->name;
            markCurrent(row, *station);
            rows.append(row);
        } else if (const LibraryFolder *folder = node.asFolder()) {
            Row row;
            // Qualified because the local variable folder hides the enumerator of the same name.
            row.kind = LibraryRowsModel::folder;
            row.folder = LibraryFolder::uuidText(folder->id);
            // The "f:" and "s:" prefixes keep a folder and a station apart even if their ids had
            // the same text.
            row.key = uniqueKey(QLatin1String("f:") + row.folder, seen);
            row.depth = depth;
            row.parent = parent;
            row.nodeIndex = i;
            row.name = folder->name;
            row.count = folder->stationCount();
            row.expanded = !m_model->navigation()->collapsedFolders().contains(folder->id);
            // While a search is on, no folder is shown as selected, although the selection itself
            // is kept.
            row.selected = !searching && selection && selection->kind() == SidebarItem::folder && selection->folderID() == folder->id;
            row.renaming = m_model->navigation()->renamingFolder() == folder->id;
            rows.append(row);
            // Children follow directly after their folder, one level deeper. Those of a collapsed
            // folder are not produced at all, so collapsing shows up in refresh as removed rows.
            if (row.expanded)
                appendNodes(rows, folder->items, row.folder, depth + 1, seen);
        }
    }
}

void LibraryRowsModel::refresh()
{
    const QList<Row> next = computeRows();
    QSet<QString> nextKeys;
    for (const Row &row : next)
        nextKeys.insert(row.key);

    // Rows that are gone, in blocks from the end.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (nextKeys.contains(m_rows.at(end).key)) {
            --end;
            continue;
        }
        // Widens the block downwards over neighbours that are gone too. With rows A, b, c, D and
        // A, D wanted, rows 1 to 2 leave in one step. Going from the end keeps the lower row
        // numbers valid.
        int first = end;
        while (first > 0 && !nextKeys.contains(m_rows.at(first - 1).key))
            --first;
        beginRemoveRows({}, first, end);
        m_rows.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }

    // Every row that remains is in next: walk next, moving or inserting what is not in place.
    const auto positionOf = [this](const QString &key, int from) {
        for (int j = from; j < m_rows.size(); ++j)
            if (m_rows.at(j).key == key)
                return j;
        return -1;
    };
    // At each step the rows before i already match the wanted list in key and value. As the
    // leftovers are gone and keys are unique, both lists are equal when the walk ends.
    for (int i = 0; i < next.size();) {
        if (i < m_rows.size() && m_rows.at(i).key == next.at(i).key) {
            if (!(m_rows.at(i) == next.at(i))) {
                m_rows[i] = next.at(i);
                Q_EMIT dataChanged(index(i), index(i));
            }
            ++i;
            continue;
        }
        // Row i was just found not to match, so the search begins after it. A hit is therefore
        // always above i, which the move below relies on.
        const int found = positionOf(next.at(i).key, i + 1);
        if (found < 0) {
            int length = 1;
            // Collects consecutive new rows into one insertion: with A, D held and A, b, c, D
            // wanted, b and c go in together at 1. They carry their final values, so the walk
            // skips past them.
            while (i + length < next.size() && positionOf(next.at(i + length).key, i) < 0)
                ++length;
            beginInsertRows({}, i, i + length - 1);
            for (int k = 0; k < length; ++k)
                m_rows.insert(i + k, next.at(i + k));
            endInsertRows();
            i += length;
            continue;
        }
        int length = 1;
        // Extends the block while both lists go on with the same keys, so an opened folder and its
        // children travel in one move.
        while (i + length < next.size() && found + length < m_rows.size() && m_rows.at(found + length).key == next.at(i + length).key)
            ++length;
        // The target lies before the block, never inside it, as beginMoveRows demands. With A, B,
        // C, D held and C, D, A, B wanted, rows 2 to 3 move to 0.
        beginMoveRows({}, found, found + length - 1, {}, i);
        const QList<Row> block = m_rows.mid(found, length);
        // Removing the block first does not shift row i, since i is smaller than found.
        m_rows.remove(found, length);
        for (int k = 0; k < length; ++k)
            m_rows.insert(i + k, block.at(k));
        endMoveRows();
        // The moved rows are in place now; their values are compared on the next steps.
    }
}
