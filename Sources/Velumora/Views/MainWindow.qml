pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The main window: the top strip with the search, the sidebar card, the detail pane with the
// player bar over its bottom edge, the menus, the model's sheet and the removal confirmation.
ApplicationWindow {
    id: window
    required property AppModel model
    // The command list the menus show; the tray menu can take the same one.
    readonly property alias commands: menuCommands

    title: "Velumora"
    width: 1180
    height: 780
    minimumWidth: 860
    minimumHeight: 560
    // The page colour behind everything.
    color: Theme.dark ? "#26272b" : "#f7f7f9"
    // The controls (buttons, menus, fields) in the application's palette of the moment, light or dark.
    WindowPalette { window: window }

    MainViewModel {
        id: view
        model: window.model
    }
    WindowChromeState {
        id: chrome
        objectName: "chrome"
        model: window.model
        window: window
    }
    MenuCommands {
        id: menuCommands
        model: window.model
        onMainWindowRequested: {
            window.show()
            window.raise()
            window.requestActivate()
        }
    }

    menuBar: AppMenuBar {
        commands: menuCommands
    }

    Shortcut {
        sequence: "Ctrl+F"
        onActivated: strip.search.focusField()
    }

    AmbientBackground {
        anchors.fill: parent
        stationId: view.currentStationID
    }

    Column {
        anchors.fill: parent
        TopStrip {
            id: strip
            objectName: "topStrip"
            width: parent.width
            height: 40
            model: window.model
            view: view
        }
        Row {
            width: parent.width
            height: parent.height - strip.height
            Item {
                width: 228 + 6
                height: parent.height
                FloatingCard {
                    x: 6
                    width: 228
                    height: parent.height - 6
                    Sidebar {
                        objectName: "sidebar"
                        anchors.fill: parent
                        model: window.model
                    }
                }
            }
            Item {
                width: parent.width - 234
                height: parent.height
                DetailPane {
                    id: detail
                    objectName: "detailPane"
                    anchors.fill: parent
                    anchors.bottomMargin: 10
                    model: window.model
                    coveredBottom: playerBar.implicitHeight - anchors.bottomMargin
                }
                Connections {
                    target: strip.search
                    function onResultsWanted() { detail.focusScreen() }
                }
                // The player bar lies over the pane's bottom edge, centred, at most 860 wide.
                Item {
                    objectName: "playerBarSlot"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, 860)
                    height: playerBar.implicitHeight
                    PlayerBar {
                        id: playerBar
                        objectName: "playerBar"
                        width: parent.width
                        model: window.model
                    }
                }
            }
        }
    }

    SheetHost {
        view: view
    }
    RemovalDialog {
        view: view
    }
}
