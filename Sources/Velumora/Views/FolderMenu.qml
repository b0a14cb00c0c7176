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

    AppMenuItem {
        objectName: "renameItem"
        text: qsTr("Перейменувати")
        onTriggered: menu.actions.startRename(menu.folder)
    }
    AppMenuItem {
        text: qsTr("Нова підтека")
        onTriggered: menu.actions.newFolder(menu.folder)
    }
    AppMenuItem {
        text: qsTr("Нова станція…")
        onTriggered: menu.actions.newStation(menu.folder)
    }
    AppMenuItem {
        text: qsTr("Відкрити URL…")
        onTriggered: menu.actions.openURL()
    }
    MenuSeparator {}
    AppMenuItem {
        text: qsTr("Імпортувати плейлист…")
        onTriggered: menu.actions.importPlaylists()
    }
    MenuSeparator {}
    AppMenuItem {
        text: qsTr("Експортувати в M3U…")
        onTriggered: menu.actions.exportFolder(menu.folder)
    }
    MenuSeparator {}
    AppMenuItem {
        objectName: "deleteFolderItem"
        text: qsTr("Видалити теку")
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTr("Станції з неї лишаться в улюблених")
        onTriggered: menu.actions.deleteFolder(menu.folder)
    }
}
