import QtQuick
import QtQuick.Controls
import "Press.js" as Press

// The views' tab: assistive technology's press action chooses it, as a click does.
TabButton {
    id: root
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.onPressAction: Press.press(root)
}
