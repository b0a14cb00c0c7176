#pragma once

// What the context menu of one station offers and does: play it; edit or delete it when it is
// one's own, else add it to or remove it from the favourites; file it into a folder (moving it
// when the library holds it); choose or remove its picture; copy its first stream address and
// open its site. The rules are entries() for the menu as it reads; the properties give the view
// the same rules one by one. The station is named by its identifier and looked up in the model.
//
//     StationMenuItems { id: items; model: root.model; stationID: root.station.id }
//     MenuItem { visible: items.isOwn; onTriggered: items.edit() }

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppModel;
struct Library;
struct Station;

class StationMenuItems : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString stationID READ stationID WRITE setStationID NOTIFY stationIDChanged)

    Q_PROPERTY(bool isOwn READ isOwn NOTIFY changed)
    Q_PROPERTY(bool inLibrary READ inLibrary NOTIFY changed)
    Q_PROPERTY(QString favoriteTitle READ favoriteTitle NOTIFY changed)
    Q_PROPERTY(bool offersFolders READ offersFolders NOTIFY changed)
    Q_PROPERTY(QString folderMenuTitle READ folderMenuTitle NOTIFY changed)
    // [{id, title}]: every folder depth first, its title indented four blanks a level.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed)
    Q_PROPERTY(bool hasArtwork READ hasArtwork NOTIFY changed)
    Q_PROPERTY(bool canCopyStream READ canCopyStream NOTIFY changed)
    Q_PROPERTY(bool hasHomepage READ hasHomepage NOTIFY changed)

public:
    explicit StationMenuItems(QObject *parent = nullptr);

    // The menu for the station and the library as its titles read, "—" for a divider; the folder
    // submenu is its title followed by its items, each after "> " ("> —" for its divider).
    [[nodiscard]] static QStringList entries(const Station &station, const Library &library);
    // The site the menu opens: an http or https address with a host; none for any other (a
    // directory's homepage is the contributors' text).
    [[nodiscard]] static std::optional<QUrl> openableHomepage(const Station &station);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QString &stationID() const { return m_stationID; }
    void setStationID(const QString &id);

    [[nodiscard]] bool isOwn() const;
    [[nodiscard]] bool inLibrary() const;
    [[nodiscard]] QString favoriteTitle() const { return favoriteTitle(inLibrary()); }
    [[nodiscard]] bool offersFolders() const;
    [[nodiscard]] QString folderMenuTitle() const { return folderMenuTitle(inLibrary()); }
    [[nodiscard]] QVariantList folders() const;
    [[nodiscard]] bool hasArtwork() const;
    [[nodiscard]] bool canCopyStream() const;
    [[nodiscard]] bool hasHomepage() const;

    Q_INVOKABLE void play();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void toggleFavorite();
    // Into the folder of that UUID text, or the top level for "": moved when the library holds
    // the station, else added.
    Q_INVOKABLE void fileInto(const QString &folder);
    Q_INVOKABLE void chooseArtwork();
    Q_INVOKABLE void removeArtwork();
    Q_INVOKABLE void copyStreamAddress();
    Q_INVOKABLE void openHomepage();

Q_SIGNALS:
    void modelChanged();
    void stationIDChanged();
    void changed();

private:
    [[nodiscard]] static QString favoriteTitle(bool inLibrary);
    [[nodiscard]] static QString folderMenuTitle(bool inLibrary);
    [[nodiscard]] static QString indented(const QString &name, qint64 depth);
    [[nodiscard]] std::optional<Station> station() const;
    void afterTheMenu(std::function<void(AppModel &)> action);

    FollowedModel m_model;
    QString m_stationID;
};
