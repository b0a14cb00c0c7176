import QtQuick
import QtQuick.Controls
import Velumora

// A tool tip whose text is shown as it is, never as markup: for texts that come from outside.
ToolTip {
    id: root
    delay: 600
    contentItem: Label {
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: root.font
        color: root.palette.toolTipText
    }
}
