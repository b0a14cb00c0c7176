import QtQuick

// A text button of a sheet's bottom row, named by its text for assistive technology, which can
// press it.
AppButton {
    id: root
    Accessible.role: Accessible.Button
    Accessible.name: text
}
