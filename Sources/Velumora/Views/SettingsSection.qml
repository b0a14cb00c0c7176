pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// One group of a settings tab: its heading over a card that holds the rows.
ColumnLayout {
    id: root

    property string title
    default property alias rows: card.data

    spacing: 6

    Label {
        Layout.leftMargin: 4
        visible: root.title.length > 0
        text: root.title
        font.pixelSize: Typography.headline
        font.weight: Font.DemiBold
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 20
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.separator
        ColumnLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 10
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
        }
    }
}
