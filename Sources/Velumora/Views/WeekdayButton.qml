pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One weekday of a weekly schedule: its short name on an accent fill while chosen, on a faint one
// otherwise; read out by its full name.
AbstractButton {
    id: root

    property string title
    property string name
    property bool isOn

    implicitWidth: 28
    implicitHeight: 24
    checkable: false
    // The schedule decides; what assistive technology reads follows it.
    checked: isOn
    Accessible.role: Accessible.CheckBox
    // Qt 6.4 gives a control its type's role again once accessibility is on.
    Accessible.onRoleChanged: Accessible.role = Accessible.CheckBox
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: isOn
    Accessible.onPressAction: clicked()
    Accessible.onToggleAction: clicked()

    background: Rectangle {
        radius: 6
        color: root.isOn ? Theme.accent : Theme.quinary
    }
    contentItem: Label {
        text: root.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Typography.family
        font.pixelSize: Typography.callout
        font.weight: Font.Medium
        color: root.isOn ? Theme.onAccent : Theme.primary
    }
}
