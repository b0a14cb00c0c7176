/*
 * Keeps the window's navigation state and signals the values that change. The setters store
 * through assign, whose answer decides whether the change signal goes out; setSheet signals
 * unconditionally. Only the collapsed folders reach the user defaults: readSettings loads them and
 * setCollapsedFolders writes them. The folder helpers at the end go through these setters, so
 * resets, writes and signals happen there too.
 */
#include "Velumora/Model/Parts/Navigation.h"

#include "Velumora/Model/Parts/StoredSetting.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QStringList>

namespace {

const QString collapsedFoldersKey = QStringLiteral("collapsedFolders");

} // namespace

Navigation::Navigation(UserDefaults &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults)
{
}

void Navigation::readSettings()
{
    m_collapsedFolders.clear();
    // A missing setting leaves the set empty, and a text that does not parse as a UUID is skipped
    // without losing the others. No signal goes out here.
    if (const auto texts = m_defaults.stringArray(collapsedFoldersKey))
        for (const QString &text : *texts)
            if (const auto id = LibraryFolder::parseUuid(text))
                m_collapsedFolders.insert(*id);
}

void Navigation::setSelection(const std::optional<SidebarItem> &value)
{
    if (!assign(m_selection, value))
        return;
    // A new page opens at its top.
    setPageScroll(0);
    Q_EMIT selectionChanged();
}

void Navigation::setSearchText(const QString &value)
{
    if (!assign(m_searchText, value))
        return;
    setPageScroll(0);
    Q_EMIT searchTextChanged();
}

void Navigation::setPageScroll(qreal value)
{
    if (assign(m_pageScroll, value))
        Q_EMIT pageScrollChanged();
}

void Navigation::setSidebarScroll(qreal value)
{
    if (assign(m_sidebarScroll, value))
        Q_EMIT sidebarScrollChanged();
}

void Navigation::setCollapsedFolders(const QSet<QUuid> &value)
{
    const bool changed = assign(m_collapsedFolders, value);
    QStringList texts;
    for (const QUuid &id : value)
        texts.append(LibraryFolder::uuidText(id));
    // Written even when the set is unchanged, and before the signal, so a connected slot finds the
    // setting already stored. QSet has no fixed order, so the list's order can differ between
    // writes.
    m_defaults.set(collapsedFoldersKey, texts);
    if (changed)
        Q_EMIT collapsedFoldersChanged();
}

void Navigation::setSheet(const std::optional<AppSheet> &value)
{
    m_sheet = value;
    Q_EMIT sheetChanged();
}

void Navigation::setPendingRemoval(const std::optional<Station> &value)
{
    if (assign(m_pendingRemoval, value))
        Q_EMIT pendingRemovalChanged();
}

void Navigation::setRenamingFolder(const std::optional<QUuid> &value)
{
    if (assign(m_renamingFolder, value))
        Q_EMIT renamingFolderChanged();
}

void Navigation::expand(const QUuid &folder)
{
    QSet<QUuid> collapsed = m_collapsedFolders;
    collapsed.remove(folder);
    setCollapsedFolders(collapsed);
}

void Navigation::showFavorites()
{
    setSelection(SidebarItem(SidebarItem::favorites));
}

void Navigation::showNewFolder(const QUuid &folder, const std::optional<QUuid> &parent)
{
    if (parent)
        expand(*parent);
    showFavorites();
    // Set last, so the favourites are already selected when the name field is asked for.
    setRenamingFolder(folder);
}

void Navigation::leaveFolder(const QUuid &folder)
{
    if (m_selection && m_selection->kind() == SidebarItem::folder && m_selection->folderID() == folder)
        showFavorites();
}
