pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A fixed sidebar row: its icon (a flag, a symbol or an empty slot), its title; a click selects it.
Item {
    id: root
    property string title
    property string symbol
    property string flag
    property bool isSelected
    signal clicked()

    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: isSelected
    Accessible.onPressAction: root.clicked()
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    SidebarHighlight {
        anchors.fill: parent
        isSelected: root.isSelected
        hovering: mouse.containsMouse
    }
    FocusRing {
        anchors.margins: 0
        radius: 6
        shown: root.activeFocus
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        Item {
            width: 20
            height: parent.height
            Label {
                anchors.centerIn: parent
                visible: root.flag.length > 0
                text: root.flag
                textFormat: Text.PlainText
                Accessible.ignored: true
                font.pixelSize: Typography.body
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: root.flag.length === 0 && root.symbol.length > 0
                name: root.flag.length === 0 ? root.symbol : ""
                color: root.isSelected ? Theme.accent : Theme.secondary
                size: 15
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28
            text: root.title
            textFormat: Text.PlainText
            // The row itself carries the title.
            Accessible.ignored: true
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.bodyFont
            color: Theme.foreground
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
