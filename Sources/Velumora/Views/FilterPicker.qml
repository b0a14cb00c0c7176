pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One menu of the filter bar: a button showing the current choice that opens the menu of its
// "all" item, a divider and one item per value.
AppButton {
    id: root

    // The menu's name: its help and its accessible name.
    property string label
    property string allText
    // [{value, label}]
    property var choices: []
    // The chosen value; "" for none.
    property string value
    property string currentText
    signal chosen(string value)

    text: currentText
    Accessible.name: label
    onClicked: menu.popup(root, 0, root.height)
    HoverToolTip {
        shown: root.hovered && !menu.visible
        text: root.label
    }

    property Menu menu: Menu {
        id: menu
        objectName: root.objectName + "Menu"

        AppMenuItem {
            objectName: root.objectName + "-all"
            text: root.allText
            checkable: true
            checked: root.value.length === 0
            onTriggered: root.chosen("")
        }
        MenuSeparator {}
        Instantiator {
            model: root.choices
            delegate: AppMenuItem {
                required property var modelData
                objectName: root.objectName + "-" + modelData.value
                text: modelData.label
                checkable: true
                checked: root.value === modelData.value
                onTriggered: root.chosen(modelData.value)
            }
            onObjectAdded: (index, object) => menu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
