pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The square button that asks which song is on air: a click starts a recognition of the listener
// (none while one runs) and opens the popover with its progress and outcome. The symbol takes the
// accent colour and pulses while the model listens; the button works only while a station is
// active.
BarButton {
    id: root

    required property AppModel model
    // The popover opens above the button (the player bar) or below it (the tray panel).
    property bool opensAbove: true
    // Between the button and the popover: the owner clears its own edge with it.
    property real popoverGap: 6
    // The popover's content width: 300, less in a narrow window.
    property real popoverWidth: 300
    readonly property alias popover: popup

    symbol: "shazam.logo"
    tint: recognition.isRecognizing ? Theme.accent : "transparent"
    help: recognition.configured ? qsTr("Що це за пісня?") : qsTr("Що це за пісня? Спершу потрібен ключ служби розпізнавання")
    Accessible.name: qsTr("Що це за пісня?")
    enabled: recognition.active
    covered: popup.visible
    onClicked: {
        recognition.recognize()
        popup.open()
    }

    RecognitionModel { id: recognition; model: root.model }

    WindowExposure {
        id: exposure
        window: root.Window.window
    }
    // The symbol pulses; the button keeps its own opacity.
    SequentialAnimation {
        objectName: "recognizingPulse"
        running: recognition.isRecognizing && !Theme.reduceMotion && exposure.shown
        loops: Animation.Infinite
        onRunningChanged: if (!running) root.contentItem.opacity = 1
        NumberAnimation { target: root.contentItem; property: "opacity"; from: 1; to: 0.45; duration: 700 }
        NumberAnimation { target: root.contentItem; property: "opacity"; from: 0.45; to: 1; duration: 700 }
    }

    Popup {
        id: popup
        objectName: "recognitionPopover"
        padding: 14
        contentWidth: root.popoverWidth
        // Kept inside the window, however near its edge the button sits.
        margins: 4
        x: Math.round((root.width - width) / 2)
        y: root.opensAbove ? -height - root.popoverGap : root.height + root.popoverGap
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // Takes the keys while open, so that Escape closes it.
        focus: true
        // Opaque: the popover lies over the panel's own controls.
        background: Rectangle {
            radius: 10
            color: Theme.card
            border.width: 1
            border.color: Theme.glassBorder
        }
        // The content is made as the popover opens and goes once it has closed: it is closed
        // nearly always. (Qt 6.4's Loader refuses a component bound to this file.)
        property RecognitionPopover made: null
        readonly property ContentWhileOpen life: ContentWhileOpen {
            owner: popup
            onMadeChanged: {
                if (made) {
                    popup.made = popoverContent.createObject(popup.contentItem, {recognition: recognition}) as RecognitionPopover
                } else if (popup.made) {
                    popup.made.destroy()
                    popup.made = null
                }
            }
        }
        contentItem: Item {
            implicitWidth: popup.made ? popup.made.implicitWidth : 0
            implicitHeight: popup.made ? popup.made.implicitHeight : 0
        }
        Component {
            id: popoverContent
            RecognitionPopover {
                anchors.fill: parent
            }
        }
    }
}
