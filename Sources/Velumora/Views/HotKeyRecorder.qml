pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// One action's combination: a field that shows it and, clicked, records the next combination
// pressed (every press is its own while it records: the global keys are let go meanwhile and the
// field holds the whole keyboard, so a combination another program grabs reaches it too), and a
// button that takes the combination away. A second click cancels; so do Escape, the focus going
// anywhere but another field, and the field going away. Backspace alone clears; a press that
// makes no combination beeps.
RowLayout {
    id: root

    required property HotKeyRows rows
    required property int index
    required property string title
    required property string label
    required property bool assigned
    required property bool recording

    spacing: 6

    AbstractButton {
        id: field
        objectName: "hotKeyField-" + root.index
        focusPolicy: Qt.StrongFocus
        implicitWidth: Math.max(150, implicitContentWidth + leftPadding + rightPadding)
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.label
        Accessible.onPressAction: clicked()
        onClicked: root.rows.toggle(root.index)

        contentItem: Label {
            text: root.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Typography.callout
            font.weight: root.assigned && !root.recording ? Font.Medium : Font.Normal
            color: root.assigned || root.recording ? Theme.primary : Theme.secondary
        }
        background: Rectangle {
            radius: 6
            color: Qt.rgba(Theme.quaternary.r, Theme.quaternary.g, Theme.quaternary.b, Theme.quaternary.a * 0.6)
            border.width: root.recording ? 2 : 0.5
            border.color: root.recording ? Theme.accent : Theme.separator
        }

        // While it records the field holds the keys: shortcuts of the window (Escape closes it)
        // and focus moves do not see them.
        Keys.onShortcutOverride: (event) => { event.accepted = root.recording }
        Keys.onPressed: (event) => {
            event.accepted = root.rows.press(event.key, event.modifiers, event.nativeScanCode)
        }
        onActiveFocusChanged: {
            // Another field that takes the focus records in this one's place on its own.
            const next = root.Window.activeFocusItem
            if (!activeFocus && root.recording && !(next && next.objectName.startsWith("hotKeyField-")))
                root.rows.stop()
        }
    }
    onRecordingChanged: if (recording) field.forceActiveFocus()

    KeyboardCapture {
        window: root.Window.window
        active: root.recording && field.activeFocus
    }

    BarButton {
        objectName: "hotKeyClear-" + root.index
        implicitWidth: 24
        implicitHeight: 24
        symbol: "delete.left"
        symbolSize: 14
        tint: Theme.tertiary
        help: qsTr("Прибрати")
        enabled: root.assigned
        opacity: root.assigned ? 1 : 0
        onClicked: root.rows.clear(root.index)
    }

    Component.onDestruction: if (root.recording) root.rows.stop()
}
