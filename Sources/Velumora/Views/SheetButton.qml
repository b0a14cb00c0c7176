import QtQuick
import QtQuick.Controls

// A text button of a sheet's bottom row, named by its text for assistive technology, which can
// press it.
Button {
    id: root
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
