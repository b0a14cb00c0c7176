pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The sleep-timer choices: off (while one runs), 15 to 120 minutes, or after this track.
Menu {
    id: root

    required property AppModel model
    required property NowPlayingModel nowPlaying

    MenuItem {
        text: qsTr("Вимкнути таймер")
        visible: root.nowPlaying.sleepOn
        height: visible ? implicitHeight : 0
        onTriggered: root.model.cancelSleepTimer()
    }
    MenuSeparator {
        visible: root.nowPlaying.sleepOn
        height: visible ? implicitHeight : 0
    }
    Instantiator {
        model: [15, 30, 45, 60, 90, 120]
        delegate: MenuItem {
            required property int modelData
            text: qsTr("%n хв", "", modelData)
            onTriggered: root.model.setSleepTimer(modelData)
        }
        onObjectAdded: (index, object) => root.insertItem(index + 2, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
    }
    MenuItem {
        text: qsTr("Після цього треку")
        onTriggered: root.model.sleepAfterThisTrack()
    }
}
