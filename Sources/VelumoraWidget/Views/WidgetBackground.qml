import QtQuick
import VelumoraWidget

// The current station's colours, darkened towards the bottom.
Item {
    id: background
    required property WidgetPlayer player

    GradientSquare {
        anchors.fill: parent
        firstColor: background.player.backgroundFirstColor
        secondColor: background.player.backgroundSecondColor
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.25) }
        }
    }
}
