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

    AdaptiveGrid {
        id: layout
        width: root.width
        minimum: 170
        maximum: 240
        gap: 14
    }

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
        columns: layout.columns
        columnSpacing: 14
        rowSpacing: 14
        Repeater {
            model: tiles
            delegate: GenreTile {
                width: layout.itemWidth
                onClicked: tiles.open(tag)
            }
        }
    }
}
