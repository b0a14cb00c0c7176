pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One finished recording: the station's picture, its title (or the station) and second line, the
// schedule's mark, the start time, the length, the size, the format badge and the button that
// shows the file in its folder (seen while the pointer is over the row). A double click opens the
// file; the right button asks for the row's menu.
Item {
    id: row

    // Not named model: in a list's delegate that name is the row's own data.
    required property string recordingID
    required property string title
    required property string secondLine
    required property string time
    required property string duration
    required property string size
    required property string badge
    required property bool scheduled
    required property var station

    signal openRequested()
    signal revealRequested()
    signal menuRequested(point at)

    implicitHeight: 48
    objectName: "recordingRow-" + recordingID
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title + ", " + row.secondLine + ", " + row.time + ", " + row.duration + ", " + row.size
    Accessible.description: qsTr("Відкрити")
    Accessible.onPressAction: row.openRequested()

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: row.openRequested()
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
                objectName: "recordingTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.bodyFont
                color: Theme.primary
            }
            Label {
                width: parent.width
                text: row.secondLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.calloutFont
                color: Theme.secondary
            }
        }
        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            SymbolIcon {
                objectName: "scheduledMark"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.scheduled
                name: "calendar"
                color: Theme.tertiary
                size: 13
                HoverHandler { id: markHover }
                ToolTip.visible: markHover.hovered
                ToolTip.text: qsTr("Записано за розкладом")
            }
            Repeater {
                model: [{ text: row.time, width: 56 }, { text: row.duration, width: 64 }, { text: row.size, width: 76 }]
                delegate: Label {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    width: modelData.width
                    text: modelData.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.secondary
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: badgeText.implicitHeight + 4
                radius: 6
                color: Theme.quinary
                Label {
                    id: badgeText
                    objectName: "formatBadge"
                    anchors.centerIn: parent
                    text: row.badge
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                }
            }
            AbstractButton {
                id: revealButton
                objectName: "revealButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 24
                implicitHeight: 24
                // Also shown while it has the keys' focus, so that it is reached without a pointer.
                opacity: hover.hovered || activeFocus ? 1 : 0
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Показати в теці")
                Accessible.onPressAction: clicked()
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Показати в теці")
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "magnifyingglass"
                        color: Theme.secondary
                        size: 13
                    }
                }
                onClicked: row.revealRequested()
            }
        }
    }
}
