pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One entry of the schedule: the station, when it records, "Записується" while its run is on, and
// the switch that enables it. A click elsewhere on the row opens the schedule editor for it; the
// right button asks for its menu. A disabled entry is dimmed.
Item {
    id: row

    required property string entryID
    required property var station
    required property string name
    required property string summary
    required property bool isEnabled
    required property bool isRecording

    signal editRequested()
    signal enabledToggled(bool on)
    signal menuRequested(point at)

    objectName: "scheduleRow-" + entryID
    implicitHeight: 48
    Accessible.role: Accessible.ListItem
    // The row is read as one: the station, when it records and whether it records now. Its
    // texts inside stay out of the tree, the badge above all while it is hidden.
    Accessible.name: row.name + ", " + row.summary + (row.isRecording ? ", " + qsTr("Записується") : "")
    Accessible.description: qsTr("Редагувати…")
    Accessible.onPressAction: row.editRequested()

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.editRequested()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => row.menuRequested(eventPoint.position)
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.level(hover.hovered ? 0.06 : 0)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12
        opacity: row.isEnabled ? 1 : 0.55

        StationArtwork {
            anchors.verticalCenter: parent.verticalCenter
            station: row.station
            size: 36
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 36 - 12 * 2 - trailing.width)
            spacing: 1
            Label {
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.bodyFont
                color: Theme.primary
                Accessible.ignored: true
            }
            Label {
                objectName: "scheduleSummary"
                width: parent.width
                text: row.summary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.calloutFont
                color: Theme.secondary
                Accessible.ignored: true
            }
        }
        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Row {
                objectName: "scheduleRecordingBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.isRecording
                spacing: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "record.circle.fill"
                    color: Theme.red
                    size: 13
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Записується")
                    textFormat: Text.PlainText
                    font: Typography.calloutFont
                    color: Theme.red
                    Accessible.ignored: true
                }
            }
            AppSwitch {
                id: toggle
                objectName: "scheduleSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: row.isEnabled
                Accessible.role: Accessible.CheckBox
                Accessible.name: qsTr("Увімкнено")
                onToggled: {
                    row.enabledToggled(checked)
                    // The schedule decides what shows, also when it did not take the change.
                    checked = Qt.binding(() => row.isEnabled)
                }
            }
        }
    }
}
