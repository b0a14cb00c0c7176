pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The player bar's 32-point icon button: a symbol, a faint highlight under the pointer, a tool
// tip that is also its accessible name, and 35 % when disabled.
AbstractButton {
    id: root

    property string symbol
    property string help
    // Why the button is disabled, when that is not plain; its tool tip and description then.
    property string whyDisabled
    // Absent (transparent): the primary colour.
    property color tint: "transparent"
    property real symbolSize: 16
    // The popover the button opened shows: the tip would lie over it.
    property bool covered: false

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    opacity: enabled ? 1 : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.description: enabled ? "" : whyDisabled
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered && !covered && ToolTip.text.length > 0
    ToolTip.text: !enabled && whyDisabled.length > 0 ? whyDisabled : help
    ToolTip.delay: 600

    background: Rectangle {
        radius: 6
        color: root.hovered && root.enabled ? Theme.level(0.08) : "transparent"
        FocusRing { shown: root.visualFocus }
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: root.symbol
            size: root.symbolSize
            color: root.tint.a > 0 ? root.tint : Theme.primary
        }
    }
}
