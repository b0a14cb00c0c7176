pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A footer button of the tray panel: a symbol and a text over a faint highlight under the pointer.
AbstractButton {
    id: root

    property string title
    property string symbol

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: clicked()

    background: Rectangle {
        radius: 6
        color: root.hovered ? Theme.level(0.08) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 5
        SymbolIcon { name: root.symbol; size: Typography.callout; color: Theme.primary }
        Label {
            objectName: "footerTitle"
            Accessible.ignored: true
            Layout.fillWidth: true
            text: root.title
            font: Typography.calloutFont
            color: Theme.primary
            elide: Text.ElideRight
        }
    }
}
