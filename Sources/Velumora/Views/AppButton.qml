import QtQuick
import QtQuick.Controls
import "Press.js" as Press

// The views' text button: assistive technology's press and toggle actions do what a click does.
Button {
    id: root
    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: Press.press(root)
    Accessible.onToggleAction: Press.press(root)
}
