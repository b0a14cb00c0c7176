import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The explanatory note of the settings tabs: a text already in the interface language, in the
// caption size and the secondary colour, wrapped onto as many lines as it needs.
Label {
    Layout.fillWidth: true
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    font.pixelSize: Typography.caption + 1
    color: Theme.secondary
}
