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
        // Its menu's Escape closes it.
        menu.closePolicy = Popup.CloseOnPressOutside
        menu.model = Qt.binding(() => root.commands.model)
        return menu
    }

    // A command item's face: its title and, at the trailing edge, its shortcut.
    component CommandFace: Item {
        id: face
        property string title
        property string keys
        property int command
        property font font
        property color ink
        implicitWidth: titleLabel.implicitWidth + (keys.length > 0 ? 24 + keysLabel.implicitWidth : 0)
        implicitHeight: Math.max(titleLabel.implicitHeight, keysLabel.implicitHeight)
        Label {
            id: titleLabel
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: face.title
            textFormat: Text.PlainText
            font: face.font
            color: face.ink
        }
        Label {
            id: keysLabel
            objectName: "menuKeys-" + face.command
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: face.keys
            textFormat: Text.PlainText
            font: face.font
            color: face.ink
            opacity: 0.7
        }
    }

    component CommandMenu: Menu {
        id: commandMenu
        property int kind
        // Wide enough for its widest item, shortcut included.
        width: {
            let widest = implicitWidth
            for (let i = 0; i < count; ++i) {
                const entry = itemAt(i)
                if (entry)
                    widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding)
            }
            return widest
        }
        // The items are made as the menu opens and go once it has closed: a menu item costs tens
        // of kilobytes, and the bar's menus are closed nearly always. The shortcuts stay.
        readonly property ContentWhileOpen life: ContentWhileOpen {
            owner: commandMenu
        }
        // The submenus made for the rows, by command.
        property var submenus: ({})

        // Closed as a second click on its title closes it, when the pointer rests on the title.
        // Qt's own close (Escape, or an item chosen) leaves the bar's menu mode on then, so that
        // the next click on any title only ends that mode and opens nothing.
        function closeFromBar() {
            const title = root.titleOf(commandMenu)
            if (title && title.hovered && commandMenu.visible)
                title.triggered()
            else
                commandMenu.dismiss()
        }
        closePolicy: Popup.CloseOnPressOutside
        // Escape closes the submenu that shows, else this menu; the submenus leave it to this.
        Shortcut {
            sequence: "Escape"
            enabled: commandMenu.opened
            onActivated: {
                const shown = Object.values(commandMenu.submenus).find(submenu => submenu.visible)
                if (shown)
                    shown.close()
                else
                    commandMenu.closeFromBar()
            }
        }

        // The commands' shortcuts, whether the menu is open or not.
        Instantiator {
            model: MenuCommandRows {
                commands: root.commands
                menu: commandMenu.kind
            }
            delegate: Shortcut {
                // The command's row, as the items read it.
                required property var model
                objectName: "menuShortcut-" + model.command
                sequence: model.shortcut
                enabled: model.shortcut.length > 0 && model.enabled && model.shown && !model.isSeparator && !model.isSubmenu
                onActivated: root.commands.trigger(model.command)
            }
        }

        Instantiator {
            active: commandMenu.life.made
            // Only this menu's rows.
            model: MenuCommandRows {
                commands: root.commands
                menu: commandMenu.kind
            }
            delegate: AppMenuItem {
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
                    // Once the menu has closed: a command that asks for a file opens its dialog
                    // with the menu gone from the window, not drawn open behind it.
                    onTriggered: {
                        const command = item.command
                        commandMenu.closeFromBar()
                        Qt.callLater(() => root.commands.trigger(command))
                    }
                }
                // The title and, at the trailing edge, the command's shortcut (its Shortcut below
                // works while the menu is closed).
                contentItem: CommandFace {
                    title: item.text
                    keys: item.model.isSeparator ? "" : item.model.shortcut
                    command: item.command
                    font: item.font
                    ink: item.highlighted ? item.palette.highlightedText : item.palette.text
                }
            }
            onObjectAdded: (index, object) => {
                const submenu = root.makeSubmenu(object.command, commandMenu)
                if (submenu) {
                    submenu.title = Qt.binding(() => object.text)
                    commandMenu.submenus[object.command] = submenu
                    commandMenu.addMenu(submenu)
                } else {
                    commandMenu.addItem(object)
                }
            }
            // The Instantiator destroys the item itself; the submenu is the menu's.
            onObjectRemoved: (index, object) => {
                const submenu = commandMenu.submenus[object.command]
                if (submenu) {
                    delete commandMenu.submenus[object.command]
                    commandMenu.removeMenu(submenu)
                    return
                }
                for (let i = 0; i < commandMenu.count; ++i) {
                    if (commandMenu.itemAt(i) === object) {
                        commandMenu.takeItem(i)
                        return
                    }
                }
            }
        }
    }

    // The keyboard's way in: F10 opens the first menu; Alt and the first letter of a title,
    // underlined while Alt is held, opens that menu.
    function mnemonic(title: string): string {
        return "&" + title
    }
    function titleOf(menu: Menu): MenuBarItem {
        for (let i = 0; i < root.count; ++i) {
            const title = root.itemAt(i) as MenuBarItem
            if (title && title.menu === menu)
                return title
        }
        return null
    }
    function openMenu(index: int) {
        const title = root.itemAt(index) as MenuBarItem
        if (title && title.menu && !title.menu.visible)
            title.triggered()
    }
    // A title reads as its menu's name, without the mnemonic's mark, and opens its menu when
    // assistive technology presses it (Qt 6.4's own title offers no action).
    delegate: MenuBarItem {
        id: barTitle
        Accessible.role: Accessible.MenuItem
        // Qt 6.4 gives a control its type's role again once accessibility is on.
        Accessible.onRoleChanged: Accessible.role = Accessible.MenuItem
        Accessible.name: text.replace("&", "")
        Accessible.onPressAction: if (barTitle.menu && !barTitle.menu.visible) barTitle.triggered()
    }
    Shortcut {
        objectName: "menuBarShortcut"
        sequence: "F10"
        onActivated: root.openMenu(0)
    }

    CommandMenu {
        title: root.mnemonic(qsTr("Velumora"))
        kind: 0
    }
    CommandMenu {
        title: root.mnemonic(qsTr("Файл"))
        kind: 1
    }
    CommandMenu {
        objectName: "playbackMenu"
        title: root.mnemonic(qsTr("Відтворення"))
        kind: 2
    }
    CommandMenu {
        title: root.mnemonic(qsTr("Довідка"))
        kind: 3
    }
}
