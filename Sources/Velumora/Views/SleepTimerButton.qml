pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The sleep timer in the player bar: the moon, filled and in the accent colour while a timer
// runs, with the time left when the end is under three hours away; a click opens the choices.
AbstractButton {
    id: root

    required property AppModel model
    required property NowPlayingModel nowPlaying

    readonly property color faceColor: nowPlaying.sleepOn ? Theme.accent : Theme.primary

    objectName: "sleepTimerButton"
    hoverEnabled: true
    leftPadding: nowPlaying.sleepUntil ? 6 : 0
    rightPadding: nowPlaying.sleepUntil ? 6 : 0
    implicitWidth: Math.max(32, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: nowPlaying.sleepSummary
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered && !choices.visible
    ToolTip.text: nowPlaying.sleepSummary
    ToolTip.delay: 600
    onClicked: choices.popup(root, 0, -choices.implicitHeight - 4)

    background: Rectangle {
        radius: 6
        color: root.hovered ? Theme.level(0.08) : "transparent"
    }
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        RowLayout {
            anchors.centerIn: parent
            spacing: 4
            SymbolIcon {
                objectName: "sleepSymbol"
                name: root.nowPlaying.sleepOn ? "moon.zzz.fill" : "moon.zzz"
                size: 15
                color: root.faceColor
            }
            Label {
                objectName: "sleepCountdown"
                visible: text.length > 0
                // The button's name says it.
                Accessible.ignored: true
                text: root.nowPlaying.sleepCountdown
                textFormat: Text.PlainText
                font.pixelSize: Typography.caption
                font.weight: Font.Medium
                color: root.faceColor
            }
        }
    }

    SleepTimerMenu {
        id: choices
        objectName: "sleepTimerMenu"
        model: root.model
        nowPlaying: root.nowPlaying
    }
}
