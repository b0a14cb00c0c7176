pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One total of the statistics: its caption with a symbol, and the figure in large digits that
// shrink (down to 0.6) before they are cut.
Rectangle {
    id: root

    property string title
    property string value
    property string symbol

    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: Theme.level(0.04)
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + value

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 6
        Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                color: Theme.secondary
                size: Typography.callout
            }
            Label {
                text: root.title
                textFormat: Text.PlainText
                font: Typography.calloutFont
                color: Theme.secondary
                Accessible.ignored: true
            }
        }
        Label {
            objectName: "statCardValue"
            width: parent.width
            height: 32
            text: root.value
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: 26
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 16
            elide: Text.ElideRight
            color: Theme.primary
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }
}
