pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The catalog's genres as tiles, the most used first. With a limit (the home screen's eight) it
// has a title and the link to every genre.
Column {
    id: root

    required property AppModel model
    // Below 0: every genre, without a title.
    property int limit: -1

    readonly property int columns: Math.max(1, Math.floor((width + 14) / (170 + 14)))
    readonly property real tileWidth: Math.min(240, (width - 14 * (columns - 1)) / columns)

    spacing: 12

    GenreTilesModel {
        id: tiles
        model: root.model
        limit: root.limit
    }

    SectionHeader {
        width: root.width
        visible: root.limit >= 0
        title: qsTr("Настрої й жанри")
        onSeeAll: tiles.openAll()
    }

    Grid {
        objectName: "genreTiles"
        anchors.horizontalCenter: parent.horizontalCenter
        columns: root.columns
        columnSpacing: 14
        rowSpacing: 14
        Repeater {
            model: tiles
            delegate: GenreTile {
                width: root.tileWidth
                onClicked: tiles.open(tag)
            }
        }
    }
}
