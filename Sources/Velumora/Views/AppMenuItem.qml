import QtQuick
import QtQuick.Controls
import "Press.js" as Press

// The views' menu item: assistive technology's press action does what a click does, which also
// closes the menu.
MenuItem {
    id: root
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: Press.press(root)
    Accessible.onToggleAction: Press.press(root)
}
