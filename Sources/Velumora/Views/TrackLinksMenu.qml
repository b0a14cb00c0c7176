pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The links that find a history entry's track: Apple Music, Spotify and YouTube, and its name
// copied; as the row's context menu also its station played and the entry removed.
Menu {
    id: menu

    required property HistoryModel rows
    property string trackID
    property bool canPlay: false
    // The context menu of the row: the row's own items after the links.
    property bool withRowItems: false

    component Shown: AppMenuItem {
        height: visible ? implicitHeight : 0
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
    }

    Shown {
        objectName: "appleMusicItem"
        text: qsTr("Відкрити в Apple Music")
        onTriggered: menu.rows.openAppleMusic(menu.trackID)
    }
    Shown {
        objectName: "spotifyItem"
        text: qsTr("Шукати в Spotify")
        onTriggered: menu.rows.openSpotify(menu.trackID)
    }
    Shown {
        objectName: "youTubeItem"
        text: qsTr("Шукати на YouTube")
        onTriggered: menu.rows.openYouTube(menu.trackID)
    }
    MenuSeparator {}
    Shown {
        objectName: "copyTitleItem"
        text: qsTr("Скопіювати назву треку")
        onTriggered: menu.rows.copyTitle(menu.trackID)
    }
    MenuSeparator {
        visible: menu.withRowItems
        height: visible ? implicitHeight : 0
    }
    Shown {
        objectName: "playStationItem"
        visible: menu.withRowItems
        enabled: menu.canPlay
        text: qsTr("Слухати станцію")
        onTriggered: menu.rows.playStation(menu.trackID)
    }
    Shown {
        objectName: "removeEntryItem"
        visible: menu.withRowItems
        text: qsTr("Видалити з історії")
        onTriggered: menu.rows.remove(menu.trackID)
    }
}
