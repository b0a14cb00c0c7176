#pragma once

// What the library's views do: the sidebar's folder rows and menus and the library pages call
// these, with folders named by their UUID text ("" for the top level), and the model carries
// them out. Dropped texts arrive as a drag's plain text, one payload a line.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppModel;

class LibraryActions : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit LibraryActions(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    // The folder of a UUID text, with or without braces; none for "" and for a text that is no UUID.
    [[nodiscard]] static std::optional<QUuid> folderOf(const QString &text);
    // The drag text of a folder: the prefix and its UUID in upper case.
    Q_INVOKABLE static QString folderPayload(const QString &folder);
    Q_INVOKABLE static QString stationPayload(const QString &stationID);

    // Expands a collapsed folder, collapses an expanded one.
    Q_INVOKABLE void toggleCollapsed(const QString &folder);
    // Clears the search, then shows the folder's page.
    Q_INVOKABLE void selectFolder(const QString &folder);
    Q_INVOKABLE void startRename(const QString &folder);
    // Only while the folder is the one being renamed: renames it (a blank name keeps the old
    // one) and ends the rename.
    Q_INVOKABLE void commitRename(const QString &folder, const QString &name);
    // Ends the rename without renaming.
    Q_INVOKABLE void cancelRename();
    // A new folder in the folder ("" for the top level); the model starts its rename.
    Q_INVOKABLE void newFolder(const QString &folder);
    Q_INVOKABLE void deleteFolder(const QString &folder);
    Q_INVOKABLE void exportFolder(const QString &folder);
    // The editor for a new station of one's own in the folder.
    Q_INVOKABLE void newStation(const QString &folder);
    Q_INVOKABLE void openURL();
    Q_INVOKABLE void importPlaylists();
    // The station, looked up as every view looks stations up (StationLibrary::station), played.
    Q_INVOKABLE void play(const QString &stationID);
    // The dropped plain text, split by DragPayload::texts, at the end of the folder ("" for the
    // top level); whether any item
    // was taken.
    Q_INVOKABLE bool drop(const QString &plainText, const QString &folder);
    // The same before the node at the position among the folder's items; below 0, the end.
    Q_INVOKABLE bool dropAt(const QString &plainText, const QString &folder, int position);

Q_SIGNALS:
    void modelChanged();

private:
    QPointer<AppModel> m_model;
};
