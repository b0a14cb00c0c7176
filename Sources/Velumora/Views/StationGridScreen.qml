// Qt 6.4's list headers refuse components bound to their file (pragma ComponentBehavior: Bound),
// and without it qmllint cannot see the ids those components read; a wrong name still fails the
// views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// A flat list of stations as a page: the header, the filter bar (from 20 stations, and while a
// criterion is set), then the grid of cards, made only for the rows in view. An empty list shows
// only the caller's empty state; a filter that leaves nothing offers to reset it.
Item {
    id: root

    required property AppModel model
    required property StationGridModel grid
    property string title
    property string subtitle
    // Shown alone, centred, for an empty list; none draws nothing.
    property Component empty: null

    readonly property real contentWidth: Math.max(0, width - 56)

    AdaptiveGrid {
        id: layout
        width: root.width
        padding: 28
        minimum: 156
        maximum: 176
        gap: 22
    }

    Loader {
        objectName: "gridEmptyState"
        anchors.fill: parent
        active: root.grid.totalCount === 0 && root.empty !== null
        sourceComponent: root.empty
    }

    GridView {
        id: gridView
        objectName: "stationGrid"
        anchors.fill: parent
        visible: root.grid.totalCount > 0
        leftMargin: layout.leftMargin
        rightMargin: layout.rightMargin
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        cellWidth: layout.cellWidth
        cellHeight: 156 + 8 + 32 + 26
        model: root.grid.totalCount > 0 ? root.grid.shown : null
        Accessible.role: Accessible.List
        Accessible.name: root.title

        header: Column {
            width: root.contentWidth
            spacing: 22
            bottomPadding: 22

            ScreenHeader {
                width: parent.width
                title: root.title
                subtitle: root.subtitle
            }
            StationFilterBar {
                objectName: "filterBar"
                width: parent.width
                visible: root.grid.showsFilterBar
                grid: root.grid
            }
            EmptyState {
                objectName: "filteredEmpty"
                width: parent.width
                visible: root.grid.shownCount === 0
                symbol: "line.3.horizontal.decrease.circle"
                text: qsTr("Немає станцій із такими фільтрами")
                actionText: qsTr("Скинути фільтри")
                onAction: root.grid.resetFilters()
            }
        }

        delegate: Item {
            id: cellItem
            required property var station
            width: gridView.cellWidth
            height: gridView.cellHeight
            // Centred in its column.
            StationCard {
                x: (layout.itemWidth - width) / 2
                model: root.model
                station: cellItem.station
                size: 156
            }
        }
    }
}
