pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A button drawn as a link: accent text, underlined under the pointer.
AbstractButton {
    id: root

    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    Accessible.role: Accessible.Link
    // Qt 6.4 gives a control its type's role again once accessibility is on.
    Accessible.onRoleChanged: Accessible.role = Accessible.Link
    Accessible.name: text
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    contentItem: Label {
        text: root.text
        Accessible.ignored: true
        textFormat: Text.PlainText
        font.pixelSize: Typography.body
        font.underline: root.hovered
        color: Theme.accent
    }
}
