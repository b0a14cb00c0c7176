import QtQuick
import QtQuick.Templates as T

// Whether a menu's or popover's content is to exist: from the moment it is about to show (in time
// for its size) until the turn of the event loop after it has closed, not inside the close, since
// the item that closed it may still be handling its click. Content that is made only while shown
// costs nothing in the menus and popovers a window holds closed nearly always.
QtObject {
    id: life

    // Any popup: a menu too, which is not the style's Popup.
    required property T.Popup owner
    property bool made: false

    readonly property Timer unmake: Timer {
        interval: 0
        onTriggered: life.made = false
    }
    readonly property Connections watch: Connections {
        target: life.owner
        function onAboutToShow() {
            life.unmake.stop()
            life.made = true
        }
        function onClosed() {
            life.unmake.start()
        }
    }
}
