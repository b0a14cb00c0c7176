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
    readonly property int columns: Math.max(1, Math.floor((contentWidth + 14) / (170 + 14)))
    readonly property real tileWidth: Math.min(240, (contentWidth - 14 * (columns - 1)) / columns)

    GenreTilesModel {
        id: tiles
        model: root.model
    }

    GridView {
        id: grid
        objectName: "genreGrid"
        anchors.fill: parent
        // The tiles centred in the page.
        leftMargin: 28 + (root.contentWidth - root.columns * (root.tileWidth + 14) + 14) / 2
        rightMargin: 28
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        cellWidth: root.tileWidth + 14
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
            width: root.tileWidth
            onClicked: tiles.open(tag)
        }
    }
}
