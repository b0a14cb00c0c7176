pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// What can be added to the library: into the folder, or at the top level when it is "".
Menu {
    id: menu

    required property LibraryActions actions
    // The folder's UUID text; "" for the top level.
    property string folder

    AppMenuItem {
        objectName: "newFolderItem"
        text: menu.folder.length > 0 ? qsTr("Нова підтека") : qsTr("Нова тека")
        onTriggered: menu.actions.newFolder(menu.folder)
    }
    AppMenuItem {
        objectName: "newStationItem"
        text: qsTr("Нова станція…")
        onTriggered: menu.actions.newStation(menu.folder)
    }
    AppMenuItem {
        objectName: "openURLItem"
        text: qsTr("Відкрити URL…")
        onTriggered: menu.actions.openURL()
    }
    MenuSeparator {}
    AppMenuItem {
        text: qsTr("Імпортувати плейлист…")
        onTriggered: menu.actions.importPlaylists()
    }
}
