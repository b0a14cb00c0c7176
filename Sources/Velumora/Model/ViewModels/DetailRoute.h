#pragma once

// Which screen the main window's detail pane shows: the catalog search while a search is typed
// (blanks alone are none), otherwise the screen of the sidebar's selection, home when there is
// none. The pane rebuilds its screen whenever `identity` (the selection as stored) changes; the
// route is announced before the identity.

#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class StationCatalog;

class DetailRoute : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY routeChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY routeChanged)
    // The folder as its UUID text, which QML holds; empty for none.
    Q_PROPERTY(QString folderID READ folderText NOTIFY routeChanged)
    Q_PROPERTY(QString identity READ identity NOTIFY identityChanged)
    // The tag or country code of a StationGrid, and which of the two it is.
    Q_PROPERTY(QString gridKey READ gridKey NOTIFY routeChanged)
    Q_PROPERTY(bool gridIsGenre READ gridIsGenre NOTIFY routeChanged)

public:
    // An int-sized enum: compiled QML bindings read enum properties as int.
    enum Screen {
        Search,
        Home,
        Favorites,
        Folder,
        History,
        Statistics,
        Recordings,
        Genres,
        Countries,
        WorldSearch,
        StationGrid, // a genre's or a country's catalog stations
    };
    Q_ENUM(Screen)

    struct Route {
        Screen screen = Home;
        QString title;
        QString subtitle;
        QUuid folderID;
        // The stations of a grid (catalog order), or the count of search results when known.
        qsizetype count = 0;
        QString gridKey;
        bool gridIsGenre = false;
        bool operator==(const Route &) const = default;
    };

    explicit DetailRoute(QObject *parent = nullptr);

    // Blanks are stripped from both ends of the search text (line breaks are not blanks) only to
    // decide whether the search shows.
    [[nodiscard]] static Route route(const QString &searchText, const std::optional<SidebarItem> &selection, const StationCatalog &catalog);
    [[nodiscard]] static bool isSearching(const QString &searchText);
    // The name of a country by its two-letter code, the code itself when it names none.
    [[nodiscard]] static QString countryName(const QString &code);
    // An absent selection and home are different identities.
    [[nodiscard]] static QString identityOf(const std::optional<SidebarItem> &selection);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] Screen screen() const { return m_route.screen; }
    [[nodiscard]] const QString &title() const { return m_route.title; }
    [[nodiscard]] const QString &subtitle() const { return m_route.subtitle; }
    [[nodiscard]] const QUuid &folderID() const { return m_route.folderID; }
    [[nodiscard]] QString folderText() const { return m_route.folderID.isNull() ? QString() : m_route.folderID.toString(QUuid::WithoutBraces); }
    [[nodiscard]] const QString &identity() const { return m_identity; }
    [[nodiscard]] const QString &gridKey() const { return m_route.gridKey; }
    [[nodiscard]] bool gridIsGenre() const { return m_route.gridIsGenre; }

Q_SIGNALS:
    void modelChanged();
    void routeChanged();
    void identityChanged();

private:
    void refresh();

    FollowedModel m_model;
    Route m_route;
    QString m_identity = identityOf(SidebarItem::home);
};
