pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A settings row: its label, wrapped as needed, and the switch at the trailing edge. The row's
// objectName goes to the switch, which is what a click toggles.
RowLayout {
    id: root

    property string text
    property bool checked
    property alias control: toggle
    signal toggled(bool checked)

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: Typography.body
        color: Theme.primary
        Accessible.ignored: true
    }
    Switch {
        id: toggle
        objectName: root.objectName.length > 0 ? root.objectName + "Control" : ""
        checked: root.checked
        enabled: root.enabled
        Accessible.role: Accessible.CheckBox
        Accessible.name: root.text
        onToggled: {
            root.toggled(checked)
            // The setting decides what shows, also when it did not take the change.
            checked = Qt.binding(() => root.checked)
        }
    }
}
