pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// Where the sound goes: the system's output, each known device, and a chosen device that is
// gone, the chosen one checked.
ChoiceMenu {
    id: root

    property NowPlayingModel nowPlaying: null
    property AppModel model: nowPlaying ? nowPlaying.model : null

    title: qsTr("Виводити звук на")
    choices: OutputChoices {
        model: root.model
    }
}
