pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// In place of a list with nothing to show: a symbol, what is missing, an optional hint and an
// optional button.
Item {
    id: root

    property string symbol
    property string text
    property string hint
    // Empty: no button.
    property string actionText
    signal action()

    implicitWidth: column.implicitWidth
    implicitHeight: Math.max(240, column.implicitHeight)

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(root.width, 420)
        spacing: 10

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.symbol.length > 0
            name: root.symbol
            size: 40
            color: Theme.tertiary
        }
        Label {
            objectName: "emptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: Typography.title3
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Label {
            width: parent.width
            visible: root.hint.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.hint
            textFormat: Text.PlainText
            font: Typography.calloutFont
            color: Theme.secondary
        }
        AppButton {
            objectName: "emptyAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionText.length > 0
            text: root.actionText
            Accessible.name: root.actionText
            onClicked: root.action()
        }
    }
}
