import QtQuick
import VelumoraWidget

// Play or pause: a button while the program runs, a link that starts it otherwise (the player
// decides which when it delivers).
ButtonFace {
    id: button
    required property WidgetPlayer player
    property bool wide: false

    objectName: "playButton"
    symbol: player.active ? "pause.fill" : "play.fill"
    faceWidth: wide ? size * 1.6 : size
    prominent: true

    Accessible.role: Accessible.Button
    Accessible.name: player.playLabel
    Accessible.onPressAction: button.player.togglePlayback()
    activeFocusOnTab: true
    Keys.onSpacePressed: button.player.togglePlayback()
    Keys.onReturnPressed: button.player.togglePlayback()
    Keys.onEnterPressed: button.player.togglePlayback()
    FocusRing { cornerRadius: button.radius }

    TapHandler {
        onTapped: button.player.togglePlayback()
    }
}
