pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The sleep-timer choices: off (while one runs), 15 minutes to two hours, or after this track.
ChoiceMenu {
    id: root

    property NowPlayingModel nowPlaying: null
    property AppModel model: nowPlaying ? nowPlaying.model : null

    choices: SleepTimerChoices {
        model: root.model
    }
}
