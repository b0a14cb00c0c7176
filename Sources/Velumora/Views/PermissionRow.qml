pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// One permission: its symbol on a tile (green while granted), title, explanation and state, and
// the actions that fit it at the trailing edge.
RowLayout {
    id: root

    property string symbol
    property bool granted
    property string title
    property string detail
    property string stateText
    property int tone: NotificationSettingsModel.Neutral
    default property alias actions: actionBox.data

    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    spacing: 12

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 32
        implicitHeight: 32
        radius: 6
        color: root.granted ? Theme.green : Theme.quaternary
        Accessible.ignored: true
        SymbolIcon {
            anchors.centerIn: parent
            size: 17
            name: root.symbol
            color: root.granted ? "white" : Theme.secondary
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: Typography.body
            font.weight: Font.Medium
            color: Theme.primary
        }
        Label {
            Layout.fillWidth: true
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: Typography.caption
            color: Theme.secondary
        }
        StateLabel {
            objectName: root.objectName.length > 0 ? root.objectName + "State" : ""
            Layout.topMargin: 2
            text: root.stateText
            tone: root.tone
        }
    }
    Row {
        id: actionBox
        Layout.leftMargin: 12
        Layout.alignment: Qt.AlignVCenter
        spacing: 8
    }
}
