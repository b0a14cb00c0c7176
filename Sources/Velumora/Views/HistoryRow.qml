pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One entry of the history: cover, title (with the bars while it is on air), artist and album,
// the recognition badge, the station, the start time and the button of its links. A double click
// opens the track in Apple Music; the right button opens the links with the row's own items.
Item {
    id: row

    // Not named model: in a list's delegate that name is the row's own data.
    required property AppModel appModel
    required property string trackID
    required property string title
    required property string secondLine
    required property string stationName
    required property string time
    required property string cover
    required property bool recognized
    required property bool onAir
    required property var station
    required property bool canPlay
    // The player plays: the on-air bars move.
    property bool playing: false

    // The links of the track: the menu button's, or the context menu with the row's items.
    signal linksRequested(Item origin, bool withRowItems, point at)
    signal openRequested()

    implicitHeight: 50
    objectName: "historyRow-" + trackID
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title + (row.secondLine.length > 0 ? ", " + row.secondLine : "") + ", " + row.stationName + ", " + row.time
    Accessible.description: qsTr("Відкрити в Apple Music")
    Accessible.onPressAction: row.openRequested()

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: row.openRequested()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => row.linksRequested(row, true, eventPoint.position)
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

        CoverImage {
            anchors.verticalCenter: parent.verticalCenter
            model: row.appModel
            address: row.cover
            station: row.station
            size: 40
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 40 - 12 * 2 - trailing.width)
            spacing: 1
            Row {
                width: parent.width
                spacing: 6
                Label {
                    objectName: "historyRowTitle"
                    width: Math.min(implicitWidth, parent.width - (bars.visible ? bars.width + 6 : 0))
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.bodyFont
                    color: Theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
                NowPlayingBars {
                    id: bars
                    objectName: "historyRowBars"
                    visible: row.onAir
                    height: 9
                    anchors.verticalCenter: parent.verticalCenter
                    active: row.onAir && row.playing
                    color: Theme.accent
                }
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
            spacing: 8
            SymbolIcon {
                objectName: "recognizedBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.recognized
                name: "shazam.logo"
                color: Theme.tertiary
                size: 14
                HoverHandler { id: badgeHover }
                ToolTip.visible: badgeHover.hovered
                ToolTip.text: qsTr("Впізнано через Shazam")
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 160)
                text: row.stationName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
                font: Typography.bodyFont
                color: Theme.secondary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                text: row.time
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.secondary
            }
            AbstractButton {
                id: linksButton
                objectName: "trackLinksButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 26
                implicitHeight: 26
                opacity: hover.hovered ? 1 : 0.55
                Accessible.role: Accessible.ButtonMenu
                // Qt 6.4 gives a control its type's role again once accessibility is on.
                Accessible.onRoleChanged: Accessible.role = Accessible.ButtonMenu
                Accessible.name: qsTr("Знайти трек")
                Accessible.onPressAction: clicked()
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Знайти трек")
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "arrow.up.forward.square"
                        color: Theme.secondary
                        size: 14
                    }
                }
                onClicked: row.linksRequested(linksButton, false, Qt.point(0, linksButton.height))
            }
        }
    }
}
