pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A picker over a list of choices: a button that reads the current choice and opens the choices'
// scrolling list below it, the current one checked.
AppButton {
    id: root

    required property MenuChoices choices
    // What the picker chooses, for assistive technology.
    property string label

    implicitWidth: Math.max(180, implicitContentWidth + leftPadding + rightPadding)
    Accessible.role: Accessible.ComboBox
    // Qt 6.4 gives a control its type's role again once accessibility is on.
    Accessible.onRoleChanged: Accessible.role = Accessible.ComboBox
    Accessible.name: label
    Accessible.description: choices.checkedTitle
    onClicked: menu.openBelow(root)

    contentItem: RowLayout {
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: root.choices.checkedTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            // Read as the picker's description.
            Accessible.ignored: true
            font: Typography.bodyFont
            color: root.enabled ? Theme.primary : Theme.secondary
        }
        SymbolIcon {
            name: "chevron.right"
            rotation: 90
            size: 10
            color: Theme.secondary
        }
    }

    ChoiceList {
        id: menu
        objectName: root.objectName + "Menu"
        choices: root.choices
    }
}
