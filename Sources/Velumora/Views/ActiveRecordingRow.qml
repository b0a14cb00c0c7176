pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One recording in progress: the station, a detail line, the time since it started (no timer
// without a start) with its pulsing mark, and "Зупинити" where it can be stopped; on a faint red
// card.
Rectangle {
    id: row

    required property string key
    required property var station
    required property string name
    required property string detail
    required property double startedMs
    required property bool canStop
    // What reads the elapsed time.
    required property ActiveRecordingsModel rows

    signal stopRequested()

    // The clock the timer text reads, moved on once a second while there is a timer to show.
    property double nowMs: rows.nowMs()

    objectName: "activeRecording-" + key
    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.08)
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name + (row.detail.length > 0 ? ", " + row.detail : "") + (timer.visible ? ", " + timerText.text : "")

    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: row.visible && row.startedMs >= 0
        onTriggered: row.nowMs = row.rows.nowMs()
    }

    Row {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12

        StationArtwork {
            anchors.verticalCenter: parent.verticalCenter
            station: row.station
            size: 40
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 40 - 12 * 2 - trailing.width)
            spacing: 2
            Label {
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.headlineFont
                color: Theme.primary
            }
            Label {
                objectName: "activeDetail"
                width: parent.width
                visible: row.detail.length > 0
                text: row.detail
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: Typography.calloutFont
                color: Theme.secondary
            }
        }
        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Row {
                id: timer
                objectName: "activeTimer"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.startedMs >= 0
                spacing: 4
                SymbolIcon {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    name: "record.circle.fill"
                    color: Theme.red
                    size: 13
                    SequentialAnimation on opacity {
                        running: timer.visible && !Theme.reduceMotion
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 600; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
                    }
                }
                Label {
                    id: timerText
                    objectName: "activeTimerText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.rows.elapsed(row.startedMs, row.nowMs)
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.red
                }
            }
            AppButton {
                objectName: "stopRecordingButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.canStop
                text: qsTr("Зупинити")
                Accessible.name: text
                onClicked: row.stopRequested()
            }
        }
    }
}
