import QtQuick
import QtQuick.Controls

// The widget's menu item: assistive technology's press action does what a click does (Qt 6.4's
// own menu item answers it without doing anything): a checkable item toggles, then it is
// triggered, which closes the menu.
MenuItem {
    id: root
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: root.press()
    Accessible.onToggleAction: root.press()

    function press() {
        if (!enabled)
            return
        if (checkable) {
            toggle()
            toggled()
        }
        clicked()
    }
}
