import QtQuick
import VelumoraWidget

// The previous or next station.
ButtonFace {
    id: button
    required property WidgetPlayer player
    property bool forward: true

    objectName: forward ? "nextButton" : "previousButton"
    symbol: forward ? "forward.fill" : "backward.fill"
    size: 40

    Accessible.role: Accessible.Button
    Accessible.name: forward ? player.nextLabel : player.previousLabel
    Accessible.onPressAction: button.player.step(button.forward)
    activeFocusOnTab: true
    Keys.onSpacePressed: button.player.step(button.forward)
    Keys.onReturnPressed: button.player.step(button.forward)
    Keys.onEnterPressed: button.player.step(button.forward)
    FocusRing { cornerRadius: button.radius }

    TapHandler {
        onTapped: button.player.step(button.forward)
    }
}
