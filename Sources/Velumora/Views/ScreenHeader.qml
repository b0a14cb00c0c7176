pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The title block at the top of a screen: the title, and a subtitle under it when there is one.
// Both texts arrive translated and are shown as they are.
ColumnLayout {
    id: root

    property string title
    // Empty: no second line.
    property string subtitle

    spacing: 4
    Accessible.role: Accessible.Heading
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title

    Label {
        objectName: "screenTitle"
        Layout.fillWidth: true
        text: root.title
        textFormat: Text.PlainText
        font: Typography.screenTitleFont
        color: Theme.primary
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    Label {
        objectName: "screenSubtitle"
        Layout.fillWidth: true
        visible: root.subtitle.length > 0
        text: root.subtitle
        textFormat: Text.PlainText
        font: Typography.title3Font
        color: Theme.secondary
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
