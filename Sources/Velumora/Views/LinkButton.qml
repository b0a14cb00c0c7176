pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora
import "Press.js" as Press

// A button drawn as a link: accent text, underlined under the pointer and while the keys' focus
// is on it; assistive technology's press action does what a click does.
AbstractButton {
    id: root
    property int textSize: Typography.body

    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    Accessible.role: Accessible.Link
    // Qt 6.4 gives a control its type's role again once accessibility is on.
    Accessible.onRoleChanged: Accessible.role = Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: Press.press(root)
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    contentItem: Label {
        text: root.text
        Accessible.ignored: true
        textFormat: Text.PlainText
        font.pixelSize: root.textSize
        font.underline: root.hovered || root.visualFocus
        color: Theme.accent
    }
}
