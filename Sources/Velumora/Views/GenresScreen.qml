// Qt 6.4's list headers refuse components bound to their file (pragma ComponentBehavior: Bound),
// and without it qmllint cannot see the ids those components read; a wrong name still fails the
// views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// "Жанри": every genre of the catalog that at least two stations carry, as tiles made only for
// the rows in view.
Item {
    id: root

    required property AppModel model

    readonly property real contentWidth: Math.max(0, width - 56)

    AdaptiveGrid {
        id: layout
        width: root.width
        padding: 28
        minimum: 170
        maximum: 240
        gap: 14
        centred: true
    }

    GenreTilesModel {
        id: tiles
        model: root.model
    }

    GridView {
        id: grid
        objectName: "genreGrid"
        anchors.fill: parent
        // The tiles centred in the page.
        leftMargin: layout.leftMargin
        rightMargin: layout.rightMargin
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        cellWidth: layout.cellWidth
        cellHeight: 76 + 14
        model: tiles
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Жанри")

        header: Column {
            x: 28 - grid.leftMargin
            width: root.contentWidth
            bottomPadding: 22
            ScreenHeader {
                width: parent.width
                title: qsTr("Жанри")
                subtitle: qsTr("Оберіть настрій")
            }
        }
        delegate: GenreTile {
            width: layout.itemWidth
            onClicked: tiles.open(tag)
        }
    }
}
