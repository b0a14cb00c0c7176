import QtQuick
import VelumoraWidget

Text {
    required property WidgetPlayer player
    text: player.header.toUpperCase()
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    textFormat: Text.PlainText
    color: "white"
    opacity: 0.7
    font.pixelSize: 10
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
}
