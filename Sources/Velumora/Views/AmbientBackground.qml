pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// Two soft pools of light in the colours of the current station behind the window's content;
// nothing without a station. A new station's colours, and the tint coming or going, ease in over
// 0.6 s (at once when the desktop asks for less motion); a change of appearance or size does not
// animate. Decoration: it takes no clicks, hovering or drags.
Item {
    id: root

    // The current station's identifier; empty without one.
    property string stationId

    // The colours stay those of the last station while the tint fades out.
    property string shownId: stationId
    onStationIdChanged: if (stationId.length > 0) shownId = stationId

    readonly property bool animates: !Theme.reduceMotion
    enabled: false
    Accessible.ignored: true

    Item {
        id: tint
        objectName: "ambientTint"
        anchors.fill: parent
        opacity: root.stationId.length > 0 ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            enabled: root.animates
            NumberAnimation { duration: 600; easing.type: Easing.InOutQuad }
        }

        Repeater {
            model: 2
            delegate: AmbientLayer {
                id: layer
                required property int index
                objectName: "ambientPool" + index
                anchors.fill: parent
                pool: index
                dark: Theme.dark
                opacity: strength
                color: colorFor(root.shownId)

                Behavior on color {
                    enabled: root.animates
                    ColorAnimation { duration: 600; easing.type: Easing.InOutQuad }
                }
            }
        }
    }
}
