pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The network speakers the sound server has found (its RAOP sinks, as PulseAudio and PipeWire
// discover them): a 22-point button that lists them, the chosen one checked; choosing one plays
// there. Its place is hidden while there are none.
BarButton {
    id: root

    property AppModel model: null
    readonly property bool available: speakers.count > 0
    // The list closed, after a choice or without one.
    signal listClosed()

    implicitWidth: 22
    implicitHeight: 22
    symbol: "airplayaudio"
    symbolSize: 16
    tint: Theme.accent
    help: qsTr("Колонки й телевізори поруч")
    onClicked: list.popup(root, 0, root.height)

    ChoiceMenu {
        id: list
        objectName: "networkSpeakersMenu"
        choices: NetworkSpeakerChoices {
            id: speakers
            model: root.model
        }
        onClosed: root.listClosed()
    }
}
