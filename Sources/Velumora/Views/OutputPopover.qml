pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The player bar's output panel, 280 wide: the heading, the system's output and each device as a
// row with a check mark on the current choice, and, when the sound server has found network
// speakers, a line whose button lists them. The device list is read again each time it opens.
Popup {
    id: root

    property AppModel model: null
    // The network speakers' list is open under their line.
    property bool speakersShown: false
    readonly property OutputPopoverChoices rows: OutputPopoverChoices { model: root.model }
    readonly property NetworkSpeakerChoices speakers: NetworkSpeakerChoices { model: root.model }

    objectName: "outputPopover"
    padding: 10
    contentWidth: 260
    margins: 4
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Takes the keys while open, so that Escape closes it.
    focus: true
    onAboutToShow: {
        root.speakersShown = false
        if (root.model)
            root.model.sound.refreshOutputs()
    }
    // The content is made as the panel opens and goes once it has closed: it is closed nearly
    // always. (Qt 6.4's Loader refuses a component bound to this file.)
    property Item made: null
    readonly property ContentWhileOpen life: ContentWhileOpen {
        owner: root
        onMadeChanged: {
            if (made) {
                root.made = rowsContent.createObject(root.contentItem) as Item
            } else if (root.made) {
                root.made.destroy()
                root.made = null
            }
        }
    }

    background: Rectangle {
        radius: 10
        color: Theme.card
        border.width: 1
        border.color: Theme.glassBorder
    }

    // One row: its symbol tinted when chosen, the title on one line, a check mark when chosen.
    component OutputRow: Item {
        id: row
        required property int index
        required property string title
        required property string symbol
        required property bool checked
        property MenuChoices choices
        property string kind: "outputRow"

        objectName: kind + "-" + index
        Layout.fillWidth: true
        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight

        AbstractButton {
            id: button
            anchors.fill: parent
            hoverEnabled: true
            leftPadding: 10
            rightPadding: 10
            topPadding: 6
            bottomPadding: 6
            Accessible.role: Accessible.RadioButton
            // Qt 6.4 gives a control its type's role again once accessibility is on.
            Accessible.onRoleChanged: Accessible.role = Accessible.RadioButton
            Accessible.name: row.title
            Accessible.checkable: true
            Accessible.checked: row.checked
            Accessible.onPressAction: clicked()
            onClicked: {
                row.choices.choose(row.index)
                root.close()
            }
            background: Rectangle {
                radius: 6
                color: button.hovered ? Theme.level(0.08) : "transparent"
            }
            contentItem: RowLayout {
                spacing: 10
                Item {
                    implicitWidth: 22
                    implicitHeight: 18
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: row.symbol
                        size: 16
                        color: row.checked ? Theme.accent : Theme.secondary
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Typography.bodyFont
                    color: Theme.primary
                }
                SymbolIcon {
                    objectName: "outputCheck"
                    Layout.leftMargin: 6
                    visible: row.checked
                    name: "checkmark"
                    size: Typography.caption + 2
                    color: Theme.accent
                }
            }
        }
    }

    contentItem: Item {
        implicitWidth: root.made ? root.made.implicitWidth : 0
        implicitHeight: root.made ? root.made.implicitHeight : 0
    }
    Component {
        id: rowsContent
        ColumnLayout {
            anchors.fill: parent
            spacing: 2

            Label {
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.bottomMargin: 4
                text: qsTr("Виводити звук на")
                font.pixelSize: Typography.caption
                font.weight: Font.DemiBold
                color: Theme.secondary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: root.rows
                delegate: OutputRow {
                    choices: root.rows
                }
            }
            MenuSeparator {
                visible: root.speakers.count > 0
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 6
            }
            RowLayout {
                objectName: "networkSpeakersLine"
                visible: root.speakers.count > 0
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 10
                // Opens the list of the speakers under the line.
                BarButton {
                    objectName: "networkSpeakersButton"
                    implicitWidth: 22
                    implicitHeight: 22
                    symbol: "airplayaudio"
                    symbolSize: 16
                    tint: Theme.accent
                    help: qsTr("Колонки й телевізори поруч")
                    onClicked: root.speakersShown = !root.speakersShown
                }
                ColumnLayout {
                    spacing: 1
                    Label {
                        text: qsTr("AirPlay")
                        font: Typography.bodyFont
                        color: Theme.primary
                    }
                    Label {
                        text: qsTr("Колонки й телевізори поруч")
                        font.pixelSize: Typography.caption
                        color: Theme.secondary
                    }
                }
            }
            Repeater {
                model: root.speakersShown ? root.speakers : null
                delegate: OutputRow {
                    choices: root.speakers
                    kind: "speakerRow"
                }
            }
        }
    }
}
