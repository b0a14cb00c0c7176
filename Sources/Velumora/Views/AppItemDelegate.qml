import QtQuick
import QtQuick.Controls
import "Press.js" as Press

// The views' list row: assistive technology's press and toggle actions do what a click does.
ItemDelegate {
    id: root
    Accessible.role: checkable ? Accessible.CheckBox : Accessible.ListItem
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: Press.press(root)
    Accessible.onToggleAction: Press.press(root)
}
