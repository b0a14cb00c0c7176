pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The window's menu bar over the command list: each menu takes its rows in order.
MenuBar {
    id: root
    required property MenuCommands commands

    // The submenus that stand for the sleep-timer, equalizer and output commands, made as
    // children of the menu that holds them so that they go with it.
    Component {
        id: sleepTimerMenu
        SleepTimerMenu {
            objectName: "sleepTimerMenu"
        }
    }
    Component {
        id: equalizerMenu
        EqualizerMenu {
            objectName: "equalizerMenu"
        }
    }
    Component {
        id: outputMenu
        OutputMenu {
            objectName: "outputMenu"
        }
    }
    function makeSubmenu(command: int, holder: Menu): Menu {
        let made = null
        switch (root.commands.submenuOf(command)) {
        case "sleepTimer": made = sleepTimerMenu; break
        case "equalizer": made = equalizerMenu; break
        case "output": made = outputMenu; break
        }
        if (!made)
            return null
        const menu = made.createObject(holder)
        menu.model = Qt.binding(() => root.commands.model)
        return menu
    }

    component CommandMenu: Menu {
        id: commandMenu
        property int kind

        Instantiator {
            // Only this menu's rows: a menu item costs tens of kilobytes.
            model: MenuCommandRows {
                commands: root.commands
                menu: commandMenu.kind
            }
            delegate: MenuItem {
                id: item
                // The command's row: command, menu, title, shortcut, shown, enabled, isSeparator, isSubmenu, toolTip.
                required property var model
                readonly property int command: model.command
                objectName: "menuItem-" + command
                visible: model.shown
                ToolTip.visible: hovered && model.toolTip.length > 0
                ToolTip.text: model.toolTip
                height: !model.shown ? 0 : model.isSeparator ? 9 : implicitHeight
                action: Action {
                    text: item.model.isSeparator ? "" : item.model.title
                    enabled: item.model.enabled && item.model.shown && !item.model.isSeparator && !item.model.isSubmenu
                    shortcut: item.model.shortcut
                    onTriggered: root.commands.trigger(item.command)
                }
            }
            onObjectAdded: (index, object) => {
                const submenu = root.makeSubmenu(object.command, commandMenu)
                if (submenu) {
                    submenu.title = Qt.binding(() => object.text)
                    commandMenu.addMenu(submenu)
                } else {
                    commandMenu.addItem(object)
                }
            }
        }
    }

    CommandMenu {
        title: qsTr("Velumora")
        kind: 0
    }
    CommandMenu {
        title: qsTr("Файл")
        kind: 1
    }
    CommandMenu {
        objectName: "playbackMenu"
        title: qsTr("Відтворення")
        kind: 2
    }
    CommandMenu {
        title: qsTr("Довідка")
        kind: 3
    }
}
