pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// What a screen shows instead of its content when there is none: a large symbol, a title and a
// description, centred in the full width and at least 260 high.
Item {
    id: root

    property string symbol
    property string title
    property string description

    implicitHeight: Math.max(260, column.implicitHeight + 40)
    Accessible.role: Accessible.StaticText
    Accessible.name: description.length > 0 ? title + ". " + description : title

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 8
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.symbol
            color: Theme.tertiary
            size: 40
        }
        Label {
            objectName: "emptyNoticeTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: Typography.title2
            font.bold: true
            color: Theme.primary
            Accessible.ignored: true
        }
        Label {
            width: parent.width
            visible: root.description.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.description
            textFormat: Text.PlainText
            font: Typography.bodyFont
            color: Theme.secondary
            Accessible.ignored: true
        }
    }
}
