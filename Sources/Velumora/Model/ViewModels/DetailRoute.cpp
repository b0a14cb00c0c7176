#include "Velumora/Model/ViewModels/DetailRoute.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "Velumora/Model/RegionName.h"
#include "Velumora/Model/SidebarItem.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

// Spaces, the other space separators and tabs; not line breaks.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString stationsCount(qsizetype count)
{
    return QCoreApplication::translate("Velumora", "%n станцій", nullptr, int(count));
}

} // namespace

DetailRoute::DetailRoute(QObject *parent) : QObject(parent) {}

bool DetailRoute::isSearching(const QString &searchText)
{
    return std::any_of(searchText.cbegin(), searchText.cend(), [](QChar c) { return !isBlank(c); });
}

QString DetailRoute::countryName(const QString &code)
{
    return RegionName::in(code.toUpper(), QLocale().name()).value_or(code);
}

QString DetailRoute::identityOf(const std::optional<SidebarItem> &selection)
{
    if (!selection)
        return QStringLiteral("none");
    QString identity = QString::number(int(selection->kind()));
    if (selection->kind() == SidebarItem::folder)
        identity += QLatin1Char(':') + selection->folderID().toString(QUuid::WithoutBraces);
    else if (!selection->text().isEmpty())
        identity += QLatin1Char(':') + selection->text();
    return identity;
}

DetailRoute::Route DetailRoute::route(const QString &searchText, const std::optional<SidebarItem> &selection, const StationCatalog &catalog)
{
    Route route;
    if (isSearching(searchText)) {
        route.screen = Search;
        route.title = QCoreApplication::translate("Velumora", "Пошук");
        return route;
    }
    const SidebarItem item = selection.value_or(SidebarItem::home);
    switch (item.kind()) {
    case SidebarItem::home: route.screen = Home; break;
    case SidebarItem::favorites: route.screen = Favorites; break;
    case SidebarItem::history: route.screen = History; break;
    case SidebarItem::statistics: route.screen = Statistics; break;
    case SidebarItem::recordings: route.screen = Recordings; break;
    case SidebarItem::genres: route.screen = Genres; break;
    case SidebarItem::countries: route.screen = Countries; break;
    case SidebarItem::worldSearch: route.screen = WorldSearch; break;
    case SidebarItem::folder:
        route.screen = Folder;
        route.folderID = item.folderID();
        break;
    case SidebarItem::genre:
        route.screen = StationGrid;
        route.title = Genre::name(item.text());
        route.count = catalog.stationsTaggedWith(item.text()).size();
        route.gridKey = item.text();
        route.gridIsGenre = true;
        route.subtitle = stationsCount(route.count);
        break;
    case SidebarItem::country:
        route.screen = StationGrid;
        route.title = countryName(item.text());
        route.count = catalog.stationsInCountry(item.text()).size();
        route.gridKey = item.text();
        route.subtitle = stationsCount(route.count);
        break;
    }
    return route;
}

void DetailRoute::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Navigation::selectionChanged, &Navigation::searchTextChanged, &AppModel::languageChanged}, this, &DetailRoute::refresh);
    refresh();
    Q_EMIT modelChanged();
}

void DetailRoute::refresh()
{
    const Route next = m_model ? route(m_model->navigation()->searchText(), m_model->navigation()->selection(), m_model->catalog()) : Route {};
    const QString identity = m_model ? identityOf(m_model->navigation()->selection()) : identityOf(SidebarItem::home);
    const bool identityChange = identity != m_identity;
    const bool routeChange = !(next == m_route);
    m_route = next;
    m_identity = identity;
    // The route first: a pane that rebuilds on the identity then builds the new screen, not the old.
    if (routeChange)
        Q_EMIT routeChanged();
    if (identityChange)
        Q_EMIT identityChanged();
}
