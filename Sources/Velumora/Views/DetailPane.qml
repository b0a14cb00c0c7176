// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import Velumora

// The pane right of the sidebar: the catalog search while one is typed, otherwise the screen of
// the sidebar's selection. A new selection builds its screen afresh and fades it in.
Item {
    id: root
    required property AppModel model
    readonly property alias route: detailRoute
    readonly property alias screen: loader.item
    property bool ready: false
    Component.onCompleted: ready = true

    DetailRoute {
        id: detailRoute
        model: root.model
        onIdentityChanged: {
            if (!root.ready)
                return
            loader.active = false
            loader.active = true
            fade.restart()
        }
    }

    // The keys go to the first control of the screen shown, when it has one.
    function focusScreen() {
        const next = loader.nextItemInFocusChain(true)
        for (let up = next; up; up = up.parent) {
            if (up === loader) {
                next.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    // The screen's own scrolled view: the outermost one in it.
    function scrolledView(screen: Item): Flickable {
        let level = screen ? [screen] : []
        while (level.length > 0) {
            const next = []
            for (const item of level) {
                if (item instanceof Flickable)
                    return item as Flickable
                for (let i = 0; i < item.children.length; ++i)
                    next.push(item.children[i])
            }
            level = next
        }
        return null
    }
    // The keys' focus stays in sight: each scrolled view around what Tab or an arrow moves onto
    // (a shelf's row inside the home screen, a grid) scrolls just enough to show it, clear of what
    // lies over the pane's bottom edge.
    property real coveredBottom: 0
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.showFocused() }
    }
    function showFocused() {
        const item = root.Window.activeFocusItem
        let inside = false
        for (let up = item; up; up = up.parent)
            inside = inside || up === loader
        if (!inside)
            return
        const margin = 12
        for (let up = item.parent; up && up !== loader; up = up.parent) {
            if (!(up instanceof Flickable))
                continue
            const view = up as Flickable
            const box = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
            const hidden = Math.max(0, view.mapToItem(root, 0, view.height).y - (root.height - root.coveredBottom))
            const shown = Math.max(0, view.height - hidden)
            view.contentY = root.within(view.contentY, box.y, box.height, shown, margin, view.originY - view.topMargin,
                                        view.originY + view.contentHeight + view.bottomMargin - view.height)
            view.contentX = root.within(view.contentX, box.x, box.width, view.width, margin, view.originX - view.leftMargin,
                                        view.originX + view.contentWidth + view.rightMargin - view.width)
        }
    }
    // The offset along one axis that shows [start, start + length] in a window of `shown` pixels.
    function within(offset: real, start: real, length: real, shown: real, margin: real, lowest: real, highest: real): real {
        let next = offset
        if (start < next)
            next = start - margin
        else if (start + length > next + shown)
            next = Math.min(start - margin, start + length - shown + margin)
        return next === offset ? offset : Math.max(lowest, Math.min(next, Math.max(lowest, highest)))
    }
    KeptScroll {
        flickable: root.scrolledView(loader.item)
        offset: root.model.navigation.pageScroll
        onMoved: offset => root.model.navigation.pageScroll = offset
    }

    Loader {
        id: loader
        objectName: "routedScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (detailRoute.screen) {
            case DetailRoute.Favorites: return favorites
            case DetailRoute.Folder: return folder
            case DetailRoute.WorldSearch: return world
            case DetailRoute.History: return history
            case DetailRoute.Statistics: return statistics
            case DetailRoute.Recordings: return recordings
            case DetailRoute.Home: return home
            case DetailRoute.Genres: return genres
            case DetailRoute.Countries: return countries
            case DetailRoute.Search: return search
            case DetailRoute.StationGrid: return stationGrid
            default: return placeholder
            }
        }
    }
    // A change of selection fades the new screen in; the first screen is simply there.
    NumberAnimation {
        id: fade
        target: loader
        property: "opacity"
        from: 0
        to: 1
        duration: Theme.duration(200)
        easing.type: Easing.InOutQuad
    }

    Component {
        id: favorites
        FavoritesPage { model: root.model }
    }
    Component {
        id: folder
        FolderPage { model: root.model; folder: detailRoute.folderID }
    }
    Component {
        id: world
        WorldSearchView { model: root.model }
    }
    Component {
        id: history
        HistoryScreen { model: root.model }
    }
    Component {
        id: statistics
        StatisticsScreen { model: root.model }
    }
    Component {
        id: recordings
        RecordingsScreen { model: root.model }
    }
    Component {
        id: home
        HomeView { model: root.model }
    }
    Component {
        id: genres
        GenresScreen { model: root.model }
    }
    Component {
        id: countries
        CountriesScreen { model: root.model }
    }
    // The search results keep their filter while the query changes: the screen lives as long as
    // the search does.
    Component {
        id: search
        StationGridScreen {
            model: root.model
            title: detailRoute.title
            subtitle: qsTr("%n станцій", "", searchGrid.totalCount)
            grid: StationGridModel {
                id: searchGrid
                model: root.model
                source: StationGridModel.Search
            }
            empty: Component {
                EmptyState {
                    objectName: "searchEmpty"
                    symbol: "magnifyingglass"
                    text: qsTr("Немає результатів для «%1»").arg(searchGrid.query)
                    hint: qsTr("Перевірте написання або спробуйте інший запит.")
                }
            }
        }
    }
    Component {
        id: stationGrid
        StationGridScreen {
            model: root.model
            title: detailRoute.title
            subtitle: detailRoute.subtitle
            grid: StationGridModel {
                model: root.model
                source: detailRoute.gridIsGenre ? StationGridModel.Genre : StationGridModel.Country
                key: detailRoute.gridKey
            }
        }
    }
    Component {
        id: placeholder
        PlaceholderScreen {
            title: {
                switch (detailRoute.screen) {
                case DetailRoute.Search: return detailRoute.title
                case DetailRoute.Home: return qsTr("Головна")
                case DetailRoute.History: return qsTr("Історія")
                case DetailRoute.Statistics: return qsTr("Статистика")
                default: return detailRoute.title + " · " + detailRoute.subtitle
                }
            }
        }
    }
}
