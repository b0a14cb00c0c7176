import QtQuick
import QtQuick.Controls
import Velumora

// A symbol button of the top strip; its help text is the tooltip and the accessible name.
AbstractButton {
    id: root
    property string symbol
    property string help

    implicitWidth: 28
    implicitHeight: 26
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered
    ToolTip.delay: 800
    ToolTip.text: help

    background: Rectangle {
        radius: 6
        color: Theme.level(root.hovered && root.enabled ? 0.08 : 0)
        FocusRing { shown: root.visualFocus }
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: root.symbol
            size: 14
            color: root.enabled ? Theme.secondary : Theme.tertiary
        }
    }
}
