import QtQuick
import Velumora

// The rounded background of every sidebar row: the selected fill, else the hover fill.
Rectangle {
    property bool isSelected
    property bool hovering
    radius: 6
    color: Theme.level(isSelected ? 0.09 : hovering ? 0.045 : 0)
}
