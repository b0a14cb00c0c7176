/*
 * Gives views one set of calls for library work, whatever the model itself offers. Each function
 * asks at compile time whether the model has the operation and calls it if so. Otherwise the edits
 * copy the library, change the copy and store it with setLibrary, and the lookups search the
 * model's parts. Exporting, importing and playing have no substitute and then do nothing. The
 * functions are templates because only there is a branch with calls the model lacks dropped
 * instead of failing to compile.
 */
#pragma once

// The library operations the views call on the model, each in the shape the model declares it.
// Where the model does not offer one yet, the same effect is reached through the library's own
// edits, so the views work either way; the model's own operation, once it has it, is called
// instead (it also prunes, saves and expands as the library's single entry point does).

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/StationDraft.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/LibraryFolder.h"
#include "VelumoraCore/Station.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace LibraryOperations {

// These prefixes tell the two kinds of dragged text apart in drop, which cuts them off by their
// array size.
inline constexpr char stationPrefix[] = "velumora-station:";
inline constexpr char folderPrefix[] = "velumora-folder:";

template <typename Model = AppModel>
std::optional<Station> station(const Model &model, const QString &id)
{
    // The return type has to match exactly; a station() that returns something else counts as not
    // offered, and the lookup below is used.
    if constexpr (requires { { model.station(id) } -> std::same_as<std::optional<Station>>; }) {
        return model.station(id);
    } else {
        // The order decides which record wins when an id is known in several places: the catalog
        // first, then the record kept in the library, and last the current station, which may be
        // in neither.
        if (auto found = model.catalog().station(id))
            return found;
        if (auto record = model.library().stations.constFind(id); record != model.library().stations.constEnd())
            return *record;
        if (model.player()->currentStation() && model.player()->currentStation()->id == id)
            return model.player()->currentStation();
        return std::nullopt;
    }
}

template <typename Model = AppModel>
void renameFolder(Model &model, const QUuid &folder, const QString &name)
{
    if constexpr (requires { model.renameFolder(folder, name); }) {
        model.renameFolder(folder, name);
    } else {
        // The edit is made on a copy, and setLibrary hands the model the finished result in one
        // step.
        Library library = model.library();
        library.renameFolder(folder, name);
        model.setLibrary(library);
    }
}

template <typename Model = AppModel>
void deleteFolder(Model &model, const QUuid &folder)
{
    if constexpr (requires { model.deleteFolder(folder); }) {
        model.deleteFolder(folder);
    } else {
        Library library = model.library();
        library.removeFolder(folder);
        model.setLibrary(library);
    }
}

template <typename Model = AppModel>
QUuid newFolder(Model &model, const std::optional<QUuid> &parent)
{
    if constexpr (requires { { model.newFolder(parent) } -> std::same_as<QUuid>; }) {
        return model.newFolder(parent);
    } else {
        Library library = model.library();
        const QUuid id = library.addFolder(QCoreApplication::translate("Velumora", "Нова тека"), parent);
        // The library is stored before the rename starts, so the folder exists by the time
        // renamingFolder names it.
        model.setLibrary(library);
        if (parent) {
            // The sidebar lists a folder's children only while it is expanded, so a collapsed
            // parent would hide the row to be renamed.
            QSet<QUuid> collapsed = model.collapsedFolders();
            collapsed.remove(*parent);
            model.setCollapsedFolders(collapsed);
        }
        model.setSearchText(QString());
        model.setSelection(SidebarItem(SidebarItem::favorites));
        model.setRenamingFolder(id);
        return id;
    }
}

// Dragged texts into a folder (none: the top level) at a position (none: the end); whether any
// item was taken. Unreadable texts and unknown stations are skipped.
template <typename Model = AppModel>
bool drop(Model &model, const QStringList &items, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    if constexpr (requires { { model.drop(items, folder, index) } -> std::same_as<bool>; }) {
        return model.drop(items, folder, index);
    } else {
        Library library = model.library();
        bool taken = false;
        for (const QString &text : items) {
            if (text.startsWith(QLatin1String(stationPrefix))) {
                // sizeof counts the closing zero, hence the minus one: the station prefix has 17
                // characters and a size of 18, so the id starts at 17.
                const QString id = text.mid(int(sizeof(stationPrefix)) - 1);
                const auto known = station(model, id);
                // An id that no lookup finds is still accepted when the library already holds it,
                // and is then added without a record.
                if (!known && !library.contains(id))
                    continue;
                // A record goes along only for a station the catalog does not have, such as one
                // found as the current station. For a catalog station the id alone is passed.
                std::optional<Station> record;
                if (known && !model.catalog().station(id))
                    record = known;
                library.add(id, folder, index, record);
            } else if (text.startsWith(QLatin1String(folderPrefix))) {
                const auto id = LibraryFolder::parseUuid(text.mid(int(sizeof(folderPrefix)) - 1));
                if (!id || !library.folder(*id))
                    continue;
                library.move(LibraryNode::ID::folder(*id), folder, index);
            } else {
                continue;
            }
            taken = true;
            // Keeps the dropped order: two accepted texts at position 2 are passed 2 and 3.
            // Skipped texts do not advance it, and without an index each item goes to the end.
            if (index)
                ++*index;
        }
        // When no text was accepted the model is left untouched, so a foreign drop does not store
        // the library again.
        if (taken)
            model.setLibrary(library);
        return taken;
    }
}

template <typename Model = AppModel>
void exportFolder(Model &model, const QUuid &folder)
{
    // Without the operation the body is empty, so the call compiles and has no effect.
    if constexpr (requires { model.exportFolder(folder); })
        model.exportFolder(folder);
}

template <typename Model = AppModel>
void importPlaylists(Model &model)
{
    if constexpr (requires { model.importPlaylists(); })
        model.importPlaylists();
}

template <typename Model = AppModel>
void play(Model &model, const Station &station)
{
    if constexpr (requires { model.player()->play(station); })
        model.player()->play(station);
}

template <typename Model = AppModel>
bool isCurrent(const Model &model, const Station &station)
{
    // The substitute compares ids alone, and no current station gives false.
    if constexpr (requires { { model.player()->isCurrent(station) } -> std::same_as<bool>; })
        return model.player()->isCurrent(station);
    else
        return model.player()->currentStation() && model.player()->currentStation()->id == station.id;
}

} // namespace LibraryOperations
