import QtQuick
import QtQuick.Controls
import Velumora

// A section title of the sidebar.
Label {
    property string title
    text: title
    textFormat: Text.PlainText
    font.pixelSize: Typography.caption
    font.weight: Font.DemiBold
    color: Theme.secondary
    leftPadding: 8
    rightPadding: 8
    topPadding: 14
    bottomPadding: 4
    Accessible.role: Accessible.Heading
}
