import QtQuick
import VelumoraWidget

Text {
    required property WidgetPlayer player
    objectName: "noStations"
    text: player.noStationsText
    textFormat: Text.PlainText
    color: "white"
    opacity: 0.8
    font.pixelSize: 11
    wrapMode: Text.Wrap
}
