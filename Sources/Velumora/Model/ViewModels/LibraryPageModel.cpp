/*
 * Builds the sections of a library page and keeps the rows and page values in step with the
 * library. refresh does the work: it computes the whole page from the model and the folder text,
 * compares it with what is held, and signals only what differs. It runs when the model or folder
 * is set, when the tree changes, and when the language changes, since the favourites title is
 * translated. Without a model the page is empty but not missing.
 */
#include "Velumora/Model/ViewModels/LibraryPageModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/StationDraft.h"
#include "Velumora/Model/ViewModels/LibraryActions.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QCoreApplication>

namespace {

QVariantMap stationValue(const Station &station)
{
    return {{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
}

} // namespace

LibraryPageModel::LibraryPageModel(QObject *parent) : QAbstractListModel(parent) {}

void LibraryPageModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&StationLibrary::treeChanged, &AppModel::languageChanged}, this, &LibraryPageModel::refresh);
    refresh();
    Q_EMIT modelChanged();
}

void LibraryPageModel::setFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    // The page is rebuilt before folderChanged, so a handler finds the new folder's title and
    // sections. pageChanged may therefore come first.
    m_folder = folder;
    refresh();
    Q_EMIT folderChanged();
}

int LibraryPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant LibraryPageModel::data(const QModelIndex &index, int role) const
{
    // Refuses stale or foreign indexes before the row is used in at(), which must stay within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Section &section = m_sections.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return section.title;
    case FolderRole: return section.folder;
    case StationsRole: return section.stations;
    default: return {};
    }
}

QHash<int, QByteArray> LibraryPageModel::roleNames() const
{
    return {{TitleRole, "title"}, {FolderRole, "folder"}, {StationsRole, "stations"}};
}

QList<LibraryPageModel::Subfolder> LibraryPageModel::subfolders(const QList<LibraryNode> &nodes, const QStringList &path)
{
    QList<Subfolder> found;
    for (const LibraryNode &node : nodes) {
        const LibraryFolder *folder = node.asFolder();
        if (!folder)
            continue;
        // Each folder gets its own list of names, so siblings do not inherit each other's. With
        // Jazz holding Live, and Rock beside it, the result is "Jazz", "Jazz › Live", "Rock".
        const QStringList names = path + QStringList{folder->name};
        // The entry points to the folder and does not copy it, so the result may be used only
        // while the nodes it came from are alive and unchanged.
        found.append({folder, names.join(QStringLiteral(" \u203A "))});
        found.append(subfolders(folder->items, names));
    }
    return found;
}

QVariantList LibraryPageModel::stations(const QList<LibraryNode> &nodes) const
{
    QVariantList list;
    for (const LibraryNode &node : nodes)
        if (const QString *id = node.asStation())
            if (const auto station = m_model->library()->station(*id))
                list.append(stationValue(*station));
    return list;
}

void LibraryPageModel::refresh()
{
    QList<Section> next;
    QString title;
    qint64 count = 0;
    bool missing = false;
    bool empty = true;
    if (m_model) {
        const Library &library = m_model->library()->tree();
        const auto folderID = LibraryActions::folderOf(m_folder);
        std::optional<LibraryFolder> folder;
        if (folderID)
            folder = library.folder(*folderID);
        // A valid UUID the tree lacks makes the page missing and leaves it without sections. A
        // text that is no UUID gives no folderID and leads to the favourites instead.
        if (folderID && !folder) {
            missing = true;
        } else {
            QVariantList leading;
            if (!folder)
                for (const Station &featured : m_model->catalog().featured())
                    if (!library.contains(featured.id))
                        leading.append(stationValue(featured));
            const QList<LibraryNode> &nodes = folder ? folder->items : library.items;
            title = folder ? folder->name : QCoreApplication::translate("Velumora", "Улюблені");
            count = folder ? folder->stationCount() : qint64(library.stationIDs().size()) + qint64(leading.size());
            // A page holding just an empty folder counts 0 stations but has a node, so it is not
            // empty: it still gets its untitled section and one for that folder.
            empty = count == 0 && nodes.isEmpty();
            if (!empty) {
                next.append({QString(), m_folder, leading + stations(nodes)});
                for (const Subfolder &sub : subfolders(nodes))
                    next.append({sub.path, LibraryFolder::uuidText(sub.folder->id), stations(sub.folder->items)});
            }
        }
    }

    // Sections are few: a changed list is replaced as a whole, changed rows alone otherwise.
    if (next.size() != m_sections.size()) {
        // Sections are matched by position alone, so a different number of them, say 3 becoming 4,
        // resets the list. The swap has to stand between the begin and end calls for views to stay
        // in step.
        beginResetModel();
        m_sections = next;
        endResetModel();
    } else {
        for (int i = 0; i < next.size(); ++i)
            if (!(m_sections.at(i) == next.at(i))) {
                m_sections[i] = next.at(i);
                Q_EMIT dataChanged(index(i), index(i));
            }
    }
    const bool changed = title != m_title || count != m_count || missing != m_missing || empty != m_empty;
    // All values are stored before the one signal, so the properties that share pageChanged are
    // read as one consistent page.
    m_title = title;
    m_count = count;
    m_missing = missing;
    m_empty = empty;
    if (changed)
        Q_EMIT pageChanged();
}
