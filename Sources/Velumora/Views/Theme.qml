pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The views' colours: surfaces, the accent and the foreground in its five levels, from the
// system palette in its light or dark kind (Appearance decides which).
QtObject {
    id: theme

    readonly property bool dark: Appearance.dark
    readonly property bool reduceMotion: Appearance.reduceMotion

    readonly property SystemPalette system: SystemPalette { colorGroup: SystemPalette.Active }

    // Surfaces
    readonly property color page: system.window
    readonly property color card: dark ? Qt.lighter(system.window, 1.25) : system.base
    readonly property color sidebar: dark ? Qt.darker(system.window, 1.18) : Qt.darker(system.window, 1.04)
    readonly property color accent: system.highlight
    readonly property color onAccent: system.highlightedText

    // The foreground in levels of emphasis, from text to the faintest fill.
    readonly property color foreground: system.windowText
    readonly property color primary: level(0.85)
    readonly property color secondary: level(0.55)
    readonly property color tertiary: level(0.26)
    readonly property color quaternary: level(0.12)
    readonly property color quinary: level(0.05)
    readonly property color separator: level(0.12)
    // Over the window behind a sheet, as the style dims it.
    readonly property color dimming: Qt.rgba(0, 0, 0, 18 / 255)

    readonly property color red: dark ? "#ff453a" : "#ff3b30"
    readonly property color orange: dark ? "#ff9f0a" : "#ff9500"
    readonly property color green: dark ? "#30d158" : "#28cd41"

    // The translucent card that floats over content: fill, hairline border and shadow.
    readonly property color glass: Qt.rgba(card.r, card.g, card.b, dark ? 0.78 : 0.82)
    readonly property color glassBorder: level(dark ? 0.14 : 0.1)
    readonly property color glassShadow: Qt.rgba(0, 0, 0, dark ? 0.4 : 0.16)

    function level(opacity: real): color {
        return Qt.rgba(foreground.r, foreground.g, foreground.b, opacity)
    }

    // A colour from hue, saturation and brightness (each 0 to 1), at an opacity.
    function hsb(hue: real, saturation: real, brightness: real, opacity: real): color {
        return Qt.hsva(hue, saturation, brightness, opacity)
    }

    // A duration in milliseconds, or none when the desktop asks for less motion.
    function duration(ms: int): int {
        return reduceMotion ? 0 : ms
    }
}
