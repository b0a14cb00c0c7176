pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The equalizer: off, the built-in presets, and one's own gains while they are stored; the
// current one checked.
ChoiceMenu {
    id: root

    property AppModel model: null

    choices: EqualizerChoices {
        model: root.model
    }
}
