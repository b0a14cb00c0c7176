pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// One section of a settings form: an optional header over a rounded card that stacks its rows.
ColumnLayout {
    id: root

    property string title
    default property alias rows: box.data

    Layout.fillWidth: true
    spacing: 6

    Label {
        visible: root.title.length > 0
        leftPadding: 4
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Typography.callout
        font.weight: Font.DemiBold
        color: Theme.secondary
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 24
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.separator

        ColumnLayout {
            id: box
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 10
        }
    }
}
