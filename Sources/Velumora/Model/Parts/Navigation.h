#pragma once

// Where the main window is: the sidebar's selection, the search text, the open sheet, the station
// put up for removal, the folder whose name is being edited, and the folders the sidebar shows
// collapsed (kept in the user defaults), and how far the page shown and the sidebar are scrolled
// (so that windows made again after a release show them as they were). Settings are written back at every assignment; a changed
// value is announced after its side effect. sheet announces every assignment.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/SidebarItem.h"
#include "VelumoraCore/Station.h"

#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class Navigation final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(std::optional<SidebarItem> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QSet<QUuid> collapsedFolders READ collapsedFolders WRITE setCollapsedFolders NOTIFY collapsedFoldersChanged)
    Q_PROPERTY(std::optional<AppSheet> sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    Q_PROPERTY(std::optional<Station> pendingRemoval READ pendingRemoval WRITE setPendingRemoval NOTIFY pendingRemovalChanged)
    Q_PROPERTY(std::optional<QUuid> renamingFolder READ renamingFolder WRITE setRenamingFolder NOTIFY renamingFolderChanged)
    // Logical pixels below the top of its content; the page's goes back to 0 with a new page.
    Q_PROPERTY(qreal pageScroll READ pageScroll WRITE setPageScroll NOTIFY pageScrollChanged)
    Q_PROPERTY(qreal sidebarScroll READ sidebarScroll WRITE setSidebarScroll NOTIFY sidebarScrollChanged)

public:
    explicit Navigation(UserDefaults &defaults, QObject *parent = nullptr);

    // Reads the collapsed folders, storing them without writing back.
    void readSettings();

    [[nodiscard]] const std::optional<SidebarItem> &selection() const { return m_selection; }
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    [[nodiscard]] const QSet<QUuid> &collapsedFolders() const { return m_collapsedFolders; }
    [[nodiscard]] const std::optional<AppSheet> &sheet() const { return m_sheet; }
    [[nodiscard]] const std::optional<Station> &pendingRemoval() const { return m_pendingRemoval; }
    [[nodiscard]] const std::optional<QUuid> &renamingFolder() const { return m_renamingFolder; }
    [[nodiscard]] qreal pageScroll() const { return m_pageScroll; }
    [[nodiscard]] qreal sidebarScroll() const { return m_sidebarScroll; }

    void setSelection(const std::optional<SidebarItem> &value);
    void setSearchText(const QString &value);
    void setCollapsedFolders(const QSet<QUuid> &value);
    void setSheet(const std::optional<AppSheet> &value);
    void setPendingRemoval(const std::optional<Station> &value);
    void setRenamingFolder(const std::optional<QUuid> &value);
    void setPageScroll(qreal value);
    void setSidebarScroll(qreal value);

    // Removes the folder from collapsedFolders (and writes the setting).
    void expand(const QUuid &folder);
    // The favourites are shown.
    void showFavorites();
    // The favourites are shown with the new folder's name field open, its parent expanded.
    void showNewFolder(const QUuid &folder, const std::optional<QUuid> &parent);
    // The folder went: a selection of it becomes the favourites.
    void leaveFolder(const QUuid &folder);

Q_SIGNALS:
    void selectionChanged();
    void searchTextChanged();
    void collapsedFoldersChanged();
    void sheetChanged();
    void pendingRemovalChanged();
    void renamingFolderChanged();
    void pageScrollChanged();
    void sidebarScrollChanged();

private:
    UserDefaults &m_defaults;
    std::optional<SidebarItem> m_selection = SidebarItem(SidebarItem::home);
    QString m_searchText;
    QSet<QUuid> m_collapsedFolders;
    std::optional<AppSheet> m_sheet;
    std::optional<Station> m_pendingRemoval;
    std::optional<QUuid> m_renamingFolder;
    qreal m_pageScroll = 0;
    qreal m_sidebarScroll = 0;
};
