pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The outcome of a live stream check: nothing before a check, a spinner and "Перевіряю…" while it runs, the
// stream's format (or "Працює") in green, or why it gave no sound in red, on at most two lines.
Item {
    id: root
    required property StreamCheck check

    readonly property bool running: check.isRunning
    readonly property bool ok: check.isOk
    readonly property bool failed: check.isFailed
    // What the line says; empty while there is nothing to say.
    readonly property string message: ok ? (check.text.length > 0 ? check.text : qsTr("Працює")) : failed ? check.text : ""

    implicitWidth: running ? spinner.implicitWidth : outcome.implicitWidth
    implicitHeight: Math.max(spinner.implicitHeight, outcome.implicitHeight)

    // A spinner alone is a speck at this size: the word says what it is.
    RowLayout {
        id: spinner
        objectName: "streamCheckRunning"
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        visible: root.running
        BusyIndicator {
            objectName: "streamCheckSpinner"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 24
            implicitHeight: 24
            // The style's own padding would leave a speck of a wheel at this size.
            padding: 2
            running: root.running
            // The word beside it says it.
            Accessible.ignored: true
        }
        Label {
            id: runningLabel
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("Перевіряю…")
            textFormat: Text.PlainText
            color: Theme.secondary
            font: Typography.calloutFont
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    RowLayout {
        id: outcome
        objectName: "streamCheckOutcome"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width)
        spacing: 5
        visible: root.ok || root.failed
        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: root.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            color: label.color
            size: 14
        }
        Label {
            id: label
            objectName: "streamCheckText"
            Layout.fillWidth: true
            text: root.message
            textFormat: Text.PlainText
            color: root.ok ? Theme.green : Theme.red
            font: Typography.calloutFont
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
