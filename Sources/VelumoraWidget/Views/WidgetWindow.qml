import QtQuick
import QtQuick.Controls
import VelumoraWidget

// The widget on the desktop: a frameless normal window kept below the others (the program makes
// it sticky and leaves it out of task bars); dragged to move, with a menu of its sizes on a right
// click.
Window {
    id: window
    required property WidgetPlayer player
    required property WidgetPlacement placement
    required property WidgetAutostart autostart

    readonly property size pixels: placement.pixels(placement.size)
    width: pixels.width
    height: pixels.height
    minimumWidth: pixels.width
    maximumWidth: pixels.width
    minimumHeight: pixels.height
    maximumHeight: pixels.height
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnBottomHint
    title: "Velumora"
    color: "black"

    onXChanged: moved.restart()
    onYChanged: moved.restart()
    Timer {
        id: moved
        interval: 400
        onTriggered: window.placement.rememberPosition(window.x, window.y)
    }

    PlayerLayout {
        objectName: "playerLayout"
        anchors.fill: parent
        player: window.player
        size: window.placement.size
    }

    DragHandler {
        target: null
        acceptedButtons: Qt.LeftButton
        onActiveChanged: if (active) window.startSystemMove()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    // The keyboard's way to the same menu, opened at the window's corner.
    Shortcut {
        sequences: ["Menu", "Shift+F10"]
        onActivated: menu.popup(window.contentItem, 8, 8)
    }

    Menu {
        id: menu
        objectName: "widgetMenu"
        AppMenuItem {
            objectName: "size-small"
            text: qsTr("Малий")
            checkable: true
            checked: window.placement.size === "small"
            onTriggered: window.placement.size = "small"
        }
        AppMenuItem {
            objectName: "size-medium"
            text: qsTr("Середній")
            checkable: true
            checked: window.placement.size === "medium"
            onTriggered: window.placement.size = "medium"
        }
        AppMenuItem {
            objectName: "size-large"
            text: qsTr("Великий")
            checkable: true
            checked: window.placement.size === "large"
            onTriggered: window.placement.size = "large"
        }
        MenuSeparator { }
        AppMenuItem {
            objectName: "autostart"
            text: qsTr("Запускати разом із системою")
            checkable: true
            checked: window.autostart.enabled
            onTriggered: window.autostart.enabled = checked
        }
        AppMenuItem {
            objectName: "quitWidget"
            text: qsTr("Закрити віджет")
            onTriggered: Qt.quit()
        }
    }
}
