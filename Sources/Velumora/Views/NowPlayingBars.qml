pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// Three small bars beside the station that plays. Active bars follow the low, middle and high
// parts of the sound while it plays (and settle after); inactive bars, and all bars when the
// desktop asks for less motion, stand in a fixed pattern. Decoration: hidden from accessibility.
Item {
    id: root

    property bool active
    property color color: Theme.accent
    // Playing or buffering: the bars' levels run. Bars that are active only while playing need not
    // say.
    property bool live: active
    // A meter of its own; by default the engine's; without one, fallbackLevels feed the bars.
    property var meter
    property var fallbackLevels: []

    readonly property bool moving: active && !Theme.reduceMotion

    implicitHeight: 12
    implicitWidth: 0.98 * height
    Accessible.ignored: true

    // Hidden while the bars stand still: a still row runs no frames and does not settle.
    LiveLevels {
        id: levels
        visible: root.moving
        live: root.live
        // Bound only while there is a meter: null does not go into the typed property.
        Binding on meter {
            when: root.meter !== undefined && root.meter !== null
            value: root.meter
        }
        fallbackLevels: root.fallbackLevels
    }

    LevelBars {
        anchors.fill: parent
        color: root.color
        moving: root.moving
        source: levels
    }
}
