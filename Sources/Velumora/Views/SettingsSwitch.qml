pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A settings row: its label, wrapped as needed, and the switch at the trailing edge. The row's
// objectName goes to the switch (with "Control" after it), which is what a click toggles.
Item {
    id: root

    property string text
    property bool checked
    property alias control: toggle
    signal toggled(bool checked)

    Layout.fillWidth: true
    // Anchored rather than laid out, so that the wrapped label's height always follows its width.
    implicitHeight: Math.max(label.implicitHeight, toggle.implicitHeight)

    Label {
        id: label
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: Typography.body
        color: Theme.primary
        Accessible.ignored: true
    }
    AppSwitch {
        id: toggle
        objectName: root.objectName.length > 0 ? root.objectName + "Control" : ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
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
