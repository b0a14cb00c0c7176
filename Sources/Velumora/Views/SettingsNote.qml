pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// An explanatory note of the settings: a text already translated, in the caption size and the
// secondary colour, wrapped onto as many lines as it needs, never cut.
Label {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    font.pixelSize: Typography.caption
    color: Theme.secondary
}
