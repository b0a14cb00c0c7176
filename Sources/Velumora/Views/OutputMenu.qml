pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// Where the sound goes: the system's output, each known device, and a chosen device that is
// gone, the chosen one checked.
Menu {
    id: root

    required property NowPlayingModel nowPlaying

    title: qsTr("Виводити звук на")

    Instantiator {
        model: root.nowPlaying.outputChoices
        onObjectAdded: (index, object) => root.insertItem(index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
        delegate: MenuItem {
            required property var modelData
            checkable: true
            checked: modelData.chosen
            text: modelData.name
            onTriggered: root.nowPlaying.chooseOutput(modelData.id)
        }
    }
}
