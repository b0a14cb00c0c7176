pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The home screen: the greeting for the hour, the now-playing card, the shelves of one's own,
// the Ukrainian and the world's stations with the genre tiles between them.
Flickable {
    id: root

    required property AppModel model

    contentWidth: width
    contentHeight: column.implicitHeight + 12 + 120
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    HomeScreenModel {
        id: home
        model: root.model
    }

    Column {
        id: column
        x: 28
        y: 12
        width: root.width - 56
        spacing: 30

        ScreenHeader {
            objectName: "homeHeader"
            width: parent.width
            title: home.greeting
            subtitle: qsTr("Що слухаємо сьогодні?")
        }
        NowPlayingHero {
            objectName: "hero"
            width: parent.width
            model: root.model
        }
        StationShelf {
            objectName: "myShelf"
            width: parent.width
            model: root.model
            title: qsTr("Мої станції")
            stations: home.myStations
            onSeeAll: home.openMyStations()
        }
        StationShelf {
            objectName: "ukrainianShelf"
            width: parent.width
            model: root.model
            title: qsTr("Українське радіо")
            stations: home.ukrainian
            onSeeAll: home.openUkrainian()
        }
        GenreTiles {
            objectName: "homeGenres"
            width: parent.width
            model: root.model
            limit: 8
        }
        StationShelf {
            objectName: "worldShelf"
            width: parent.width
            model: root.model
            title: qsTr("Радіо світу")
            stations: home.world
            onSeeAll: home.openWorld()
        }
    }
}
