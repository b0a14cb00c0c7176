pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The menu of a library folder, in the sidebar and on the headings of the library pages.
Menu {
    id: menu

    required property LibraryActions actions
    // The folder's UUID text.
    required property string folder

    MenuItem {
        objectName: "renameItem"
        text: qsTr("Перейменувати")
        onTriggered: menu.actions.startRename(menu.folder)
    }
    MenuItem {
        text: qsTr("Нова підтека")
        onTriggered: menu.actions.newFolder(menu.folder)
    }
    MenuItem {
        text: qsTr("Нова станція…")
        onTriggered: menu.actions.newStation(menu.folder)
    }
    MenuItem {
        text: qsTr("Відкрити URL…")
        onTriggered: menu.actions.openURL()
    }
    MenuSeparator {}
    MenuItem {
        text: qsTr("Імпортувати плейлист…")
        onTriggered: menu.actions.importPlaylists()
    }
    MenuSeparator {}
    MenuItem {
        text: qsTr("Експортувати в M3U…")
        onTriggered: menu.actions.exportFolder(menu.folder)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "deleteFolderItem"
        text: qsTr("Видалити теку")
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTr("Станції з неї лишаться в улюблених")
        onTriggered: menu.actions.deleteFolder(menu.folder)
    }
}
