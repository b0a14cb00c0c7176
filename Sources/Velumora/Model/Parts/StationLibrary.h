#pragma once

// The user's library of stations: the tree of folders and favourites with the records of stations
// the catalog does not have and the pictures chosen for stations, every edit of it, the look-ups
// of stations by identifier, the search of the built-in catalog, and where the library meets the
// outside (playlist files and the other player's library imported as folders, M3U export, the
// backup file, a picture from an image file, and the one drop action behind every library view).
// `Library` is the value this part holds and publishes as `tree`. It reads the player and the
// navigation; where the main window is to go after an edit, and an edited current station, are
// announced, and the model connects them to the navigation and the player.
//
// A changed tree is announced after it is saved; assigning the same tree announces nothing.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/Ports/Prompter.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationCatalog.h"
#include "VelumoraCore/StationSearch.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class Navigation;
class Player;

class StationLibrary final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(Library tree READ tree WRITE setTree NOTIFY treeChanged)

public:
    // Without a store nothing is read or written: the library is the one the older settings
    // describe, and pictures are none.
    StationLibrary(const StationCatalog &catalog, UserDefaults &defaults, LibraryStore *store, const Player &player,
                   const Navigation &navigation, std::function<QDateTime()> now, QObject *parent = nullptr);

    // Reads the library, or migrates it from the older settings and has the store save it.
    void load();

    [[nodiscard]] const Library &tree() const { return m_tree; }
    void setTree(const Library &value);

    // A folder of none is the top level; an index of none is the end, any other is clamped.

    // The one way to change the library: applies the change to a copy, prunes it (records and
    // pictures of stations no longer in the tree go, stored homepages and logos keep only web
    // addresses), publishes it, has the store save it, and deletes the picture files that nothing
    // names any more.
    void update(const std::function<void(Library &)> &change);
    // Adds the station, or moves it when the tree holds it; its record is kept only when the
    // catalog does not have it.
    void addFavorite(const Station &station, const std::optional<QUuid> &folder = std::nullopt,
                     std::optional<qint64> index = std::nullopt);
    void removeFromLibrary(const Station &station);
    // The star: adds at the end of the top level, or removes; one of the user's own stations is
    // only put up for removal (removalWanted), which the main window confirms.
    void toggleFavorite(const Station &station);
    // A folder "Нова тека" at the end of the parent, which is expanded; the sidebar shows the
    // favourites with the new folder's name field open.
    QUuid newFolder(const std::optional<QUuid> &parent = std::nullopt);
    // A name of blanks only keeps the old one.
    void renameFolder(const QUuid &folder, const QString &name);
    // Its content takes its place in the parent; a selection of it becomes the favourites.
    void deleteFolder(const QUuid &folder);
    void move(const LibraryNode::ID &node, const std::optional<QUuid> &folder, std::optional<qint64> index);
    // A station from the station editor: replaced where it is, or added at the end of the folder.
    void saveOwnStation(const Station &station, const std::optional<QUuid> &folder = std::nullopt);
    // The library's stations in tree order, twice when listed twice.
    [[nodiscard]] QList<Station> favorites() const;
    // The catalog's featured stations, then the favourites, each station once.
    [[nodiscard]] QList<Station> myStations() const;
    // The catalog's, the library's record, the current station, the world search's; its homepage
    // and logo only when they are web addresses.
    [[nodiscard]] std::optional<Station> station(const QString &id) const;
    // The user's picture of the station, a null image when it has none or there is no store.
    [[nodiscard]] QImage artwork(const Station &station);
    // Renders the picture to 512 by 512 and stores it; the station joins the library first when
    // it is not in it. Nothing without a store.
    void setArtwork(const QImage &image, const Station &station);
    void removeArtwork(const Station &station);
    // Library pictures already read, by picture file name.
    [[nodiscard]] QHash<QString, QImage> &artworkCache() { return m_artworkCache; }
    // Catalog stations holding every word of the navigation's search text, those whose name holds
    // them first.
    [[nodiscard]] QList<Station> searchResults() const;
    // The interface language changed: the search reads genre and country names in the new one.
    void languageChanged();
    // The world search's stations by identifier, consulted last by station().
    void setWorldStations(std::function<std::optional<Station>(const QString &id)> lookup) { m_worldStations = std::move(lookup); }
    // What asks the user for files and shows the actions' messages; the stand-in asks nothing.
    void setPrompter(std::shared_ptr<Prompter> prompter) { m_prompter = std::move(prompter); }
    [[nodiscard]] Prompter &prompter() const { return *m_prompter; }

    // The name filter of the playlist files the import takes.
    [[nodiscard]] static QString playlistFilter();
    // Asks for playlist files, then imports them.
    void importPlaylists();
    // Each file becomes a new top-level folder named after it, holding the stations the library
    // does not have yet.
    void importPlaylists(const QStringList &files);
    // Asks for the other player's "user_library.json" and "favorites.json", then imports them.
    void importBlarevonMac();
    // Files of other names are ignored.
    void importBlarevonMac(const QStringList &files);
    // The other player's files are picked by the user, so the import is always offered.
    [[nodiscard]] static bool hasBlarevonMacLibrary() { return true; }
    // Asks for a file and writes the library with its pictures to it.
    void saveBackup();
    // Asks for a backup file and, once confirmed, replaces the library and its pictures with it.
    void restoreBackup();
    // Asks for a file and writes the folder's stations, subfolders included, as M3U.
    void exportFolder(const QUuid &folder);
    void exportStations(const QList<Station> &stations, const QString &suggestedName);
    // The favourites as M3U, suggested as "Улюблені Velumora".
    void exportFavorites();
    // Asks for an image file and makes it the station's picture.
    void chooseArtwork(const Station &station);
    // Dragged texts ("velumora-station:<id>", "velumora-folder:<UUID>") into a folder at a
    // position; whether any was carried out.
    bool drop(const QStringList &items, const std::optional<QUuid> &folder, std::optional<qint64> index);

Q_SIGNALS:
    void treeChanged();
    // One of the user's own stations is to be removed once the main window has confirmed it.
    void removalWanted(const Station &station);
    // A new folder: the sidebar shows the favourites with its name field open, its parent expanded.
    void folderMade(const QUuid &folder, const std::optional<QUuid> &parent);
    // A folder went: a selection of it is left.
    void folderDeleted(const QUuid &folder);
    // Stations came into the favourites (an import, a restored backup): they are to be shown.
    void favoritesWanted();
    // Items were dropped into the folder: it is to be expanded.
    void droppedInto(const QUuid &folder);
    // A station's record was saved from the station editor.
    void stationSaved(const Station &station);

private:
    [[nodiscard]] static Library migratedLibrary(const UserDefaults &defaults);
    // The record addFavorite keeps: none for a catalog station.
    [[nodiscard]] std::optional<Station> recordToKeep(const Station &station) const;
    // The imported folder without the stations the library holds, at the end of the top level,
    // with the new records; how many station nodes it brought.
    qint64 insertImported(const LibraryFolder &folder, const QHash<QString, Station> &records);
    // The catalog's search, also by genre and country names; made at the first search.
    [[nodiscard]] const StationSearch &search() const;

    const StationCatalog &m_catalog;
    UserDefaults &m_defaults;
    LibraryStore *const m_store;
    const Player &m_player;
    const Navigation &m_navigation;
    const std::function<QDateTime()> m_now;
    Library m_tree;
    QHash<QString, QImage> m_artworkCache;
    std::shared_ptr<Prompter> m_prompter = std::make_shared<Prompter>();
    std::function<std::optional<Station>(const QString &id)> m_worldStations;
    mutable std::optional<StationSearch> m_search;
};
