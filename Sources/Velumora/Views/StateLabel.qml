pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A state shown as a tinted symbol and a text: good (green check mark), attention (orange mark)
// or neutral (dashed circle).
Row {
    id: root

    property string text
    property int tone: NotificationSettingsModel.Neutral

    spacing: 5

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: Typography.caption + 2
        name: root.tone === NotificationSettingsModel.Good ? "checkmark.circle.fill"
            : root.tone === NotificationSettingsModel.Attention ? "exclamationmark.circle.fill" : "circle.dashed"
        color: root.tone === NotificationSettingsModel.Good ? Theme.green
             : root.tone === NotificationSettingsModel.Attention ? Theme.orange : Theme.secondary
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: Typography.caption
        font.weight: Font.Medium
        color: Theme.secondary
    }
}
