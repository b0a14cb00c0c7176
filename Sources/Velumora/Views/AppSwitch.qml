import QtQuick
import QtQuick.Controls
import "Press.js" as Press

// The views' switch: a check box to assistive technology, whose press and toggle actions flip it
// as a click does.
Switch {
    id: root
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: Press.press(root)
    Accessible.onToggleAction: Press.press(root)
}
