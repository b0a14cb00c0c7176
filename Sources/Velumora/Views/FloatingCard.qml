import QtQuick
import Velumora

// The sidebar's card: a faint fill and a hairline edge in a rounded rectangle that clips its content.
Rectangle {
    radius: 10
    color: Qt.rgba(1, 1, 1, Theme.dark ? 0.05 : 0.62)
    border.width: 1
    border.color: Theme.level(Theme.dark ? 0.08 : 0.07)
    clip: true
}
