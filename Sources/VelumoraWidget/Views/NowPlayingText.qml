import QtQuick
import VelumoraWidget

// The status line, the title and the subtitle.
Column {
    id: text
    required property WidgetPlayer player
    property real titleSize: 14
    spacing: 2

    Text {
        id: status
        objectName: "statusText"
        width: text.width
        text: text.player.status.toUpperCase()
        Accessible.role: Accessible.StaticText
        Accessible.name: status.text
        textFormat: Text.PlainText
        color: "white"
        opacity: 0.7
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "titleText"
        width: text.width
        text: text.player.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: text.titleSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.floor(text.titleSize * 0.85)
    }
    Text {
        objectName: "subtitleText"
        width: text.width
        visible: text.player.subtitle.length > 0
        text: text.player.subtitle
        textFormat: Text.PlainText
        color: "white"
        opacity: 0.8
        font.pixelSize: Math.max(11, text.titleSize - 3)
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
