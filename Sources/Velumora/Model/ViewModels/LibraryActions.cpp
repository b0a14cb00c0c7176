/*
 * Carries out what the views ask for by handing it to the model's navigation, library and player.
 * Folder texts pass through folderOf first: actions on an existing folder do nothing when it gives
 * none, while newFolder, newStation, drop and dropAt take none as the top level. The only state is
 * a QPointer to the model, so after the model is destroyed the actions do nothing and the drops
 * return false.
 */
#include "Velumora/Model/ViewModels/LibraryActions.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/DragPayload.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/StationDraft.h"
#include "VelumoraCore/LibraryFolder.h"

LibraryActions::LibraryActions(QObject *parent) : QObject(parent) {}

void LibraryActions::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

std::optional<QUuid> LibraryActions::folderOf(const QString &text)
{
    // Both braces must be there to be cut off; with only one of them the text goes to the parser
    // whole.
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        return LibraryFolder::parseUuid(text.mid(1, text.size() - 2));
    return LibraryFolder::parseUuid(text);
}

QString LibraryActions::folderPayload(const QString &folder)
{
    const auto id = folderOf(folder);
    return id ? DragPayload::folderText(*id) : QString();
}

QString LibraryActions::stationPayload(const QString &stationID)
{
    return DragPayload::stationText(stationID);
}

void LibraryActions::toggleCollapsed(const QString &folder)
{
    const auto id = folderOf(folder);
    if (!m_model || !id)
        return;
    // Works on a copy and stores it back through the setter. remove() tells whether the folder was
    // in the set: with {A, B}, toggling A leaves {B}, and toggling it again finds nothing to
    // remove and inserts it.
    QSet<QUuid> collapsed = m_model->navigation()->collapsedFolders();
    if (!collapsed.remove(*id))
        collapsed.insert(*id);
    m_model->navigation()->setCollapsedFolders(collapsed);
}

void LibraryActions::selectFolder(const QString &folder)
{
    const auto id = folderOf(folder);
    if (!m_model || !id)
        return;
    // The sidebar rows mark a folder as selected only while the search text is empty, so the
    // search is cleared along with the selection.
    m_model->navigation()->setSearchText(QString());
    m_model->navigation()->setSelection(SidebarItem::folderItem(*id));
}

void LibraryActions::startRename(const QString &folder)
{
    if (const auto id = folderOf(folder); m_model && id)
        m_model->navigation()->setRenamingFolder(*id);
}

void LibraryActions::commitRename(const QString &folder, const QString &name)
{
    // An ended rename holds no folder, which is unequal to any id. A commit that arrives after
    // cancelRename, or a second commit, therefore changes nothing.
    const auto id = folderOf(folder);
    if (!m_model || !id || m_model->navigation()->renamingFolder() != id)
        return;
    m_model->library()->renameFolder(*id, name);
    m_model->navigation()->setRenamingFolder(std::nullopt);
}

void LibraryActions::cancelRename()
{
    if (m_model)
        m_model->navigation()->setRenamingFolder(std::nullopt);
}

void LibraryActions::newFolder(const QString &folder)
{
    if (m_model)
        m_model->library()->newFolder(folderOf(folder));
}

void LibraryActions::deleteFolder(const QString &folder)
{
    if (const auto id = folderOf(folder); m_model && id)
        m_model->library()->deleteFolder(*id);
}

void LibraryActions::exportFolder(const QString &folder)
{
    if (const auto id = folderOf(folder); m_model && id)
        m_model->library()->exportFolder(*id);
}

void LibraryActions::newStation(const QString &folder)
{
    if (m_model)
        m_model->navigation()->setSheet(AppSheet::editor(StationDraft(folderOf(folder))));
}

void LibraryActions::openURL()
{
    if (m_model)
        m_model->navigation()->setSheet(AppSheet::openURLSheet());
}

void LibraryActions::importPlaylists()
{
    if (m_model)
        m_model->library()->importPlaylists();
}

void LibraryActions::play(const QString &stationID)
{
    if (!m_model)
        return;
    // An id that the library cannot resolve is ignored, and what is playing stays as it is.
    if (const auto station = m_model->library()->station(stationID))
        m_model->player()->play(*station);
}

bool LibraryActions::drop(const QString &plainText, const QString &folder)
{
    if (!m_model)
        return false;
    return m_model->library()->drop(DragPayload::texts(plainText), folderOf(folder), std::nullopt);
}

bool LibraryActions::dropAt(const QString &plainText, const QString &folder, int position)
{
    if (!m_model)
        return false;
    // Position 0 stays a real position, before the first node; only negative numbers become none,
    // which means the end.
    return m_model->library()->drop(DragPayload::texts(plainText), folderOf(folder),
                                    position < 0 ? std::nullopt : std::optional<qint64>(position));
}
