#include "Velumora/Model/ViewModels/LibraryActions.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/DragPayload.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/StationDraft.h"
#include "Velumora/Model/ViewModels/LibraryOperations.h"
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
    QSet<QUuid> collapsed = m_model->collapsedFolders();
    if (!collapsed.remove(*id))
        collapsed.insert(*id);
    m_model->setCollapsedFolders(collapsed);
}

void LibraryActions::selectFolder(const QString &folder)
{
    const auto id = folderOf(folder);
    if (!m_model || !id)
        return;
    m_model->setSearchText(QString());
    m_model->setSelection(SidebarItem::folderItem(*id));
}

void LibraryActions::startRename(const QString &folder)
{
    if (const auto id = folderOf(folder); m_model && id)
        m_model->setRenamingFolder(*id);
}

void LibraryActions::commitRename(const QString &folder, const QString &name)
{
    const auto id = folderOf(folder);
    if (!m_model || !id || m_model->renamingFolder() != id)
        return;
    LibraryOperations::renameFolder(*m_model, *id, name);
    m_model->setRenamingFolder(std::nullopt);
}

void LibraryActions::cancelRename()
{
    if (m_model)
        m_model->setRenamingFolder(std::nullopt);
}

void LibraryActions::newFolder(const QString &folder)
{
    if (m_model)
        LibraryOperations::newFolder(*m_model, folderOf(folder));
}

void LibraryActions::deleteFolder(const QString &folder)
{
    if (const auto id = folderOf(folder); m_model && id)
        LibraryOperations::deleteFolder(*m_model, *id);
}

void LibraryActions::exportFolder(const QString &folder)
{
    if (const auto id = folderOf(folder); m_model && id)
        LibraryOperations::exportFolder(*m_model, *id);
}

void LibraryActions::newStation(const QString &folder)
{
    if (m_model)
        m_model->setSheet(AppSheet::editor(StationDraft(folderOf(folder))));
}

void LibraryActions::openURL()
{
    if (m_model)
        m_model->setSheet(AppSheet::openURLSheet());
}

void LibraryActions::importPlaylists()
{
    if (m_model)
        LibraryOperations::importPlaylists(*m_model);
}

void LibraryActions::play(const QString &stationID)
{
    if (!m_model)
        return;
    if (const auto station = LibraryOperations::station(*m_model, stationID))
        LibraryOperations::play(*m_model, *station);
}

bool LibraryActions::drop(const QString &plainText, const QString &folder)
{
    if (!m_model)
        return false;
    return LibraryOperations::drop(*m_model, DragPayload::texts(plainText), folderOf(folder), std::nullopt);
}

bool LibraryActions::dropAt(const QString &plainText, const QString &folder, int position)
{
    if (!m_model)
        return false;
    return LibraryOperations::drop(*m_model, DragPayload::texts(plainText), folderOf(folder),
                                   position < 0 ? std::nullopt : std::optional<qint64>(position));
}
