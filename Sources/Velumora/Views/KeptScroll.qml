import QtQuick

// A scrolled view's offset kept in the model, for the window made again after a release: each
// move is handed on (while the window shows), and a view made afresh is held at the kept offset
// while its content is laid out (a header that grows would push it off) until something else
// moves it or a moment has passed.
QtObject {
    id: kept

    property Flickable flickable: null
    // The offset kept: logical pixels below the top of the content.
    property real offset: 0
    signal moved(real offset)

    property bool holding: false
    property bool applying: false
    property real target: 0

    function top(): real {
        return kept.flickable.originY - kept.flickable.topMargin
    }
    function hold() {
        if (!kept.flickable)
            return
        kept.target = kept.offset
        kept.holding = true
        kept.apply()
        kept.letGo.restart()
    }
    function apply() {
        const view = kept.flickable
        const lowest = Math.max(kept.top(), view.originY + view.contentHeight + view.bottomMargin - view.height)
        kept.applying = true
        view.contentY = Math.min(kept.top() + kept.target, lowest)
        kept.applying = false
    }
    onFlickableChanged: hold()

    readonly property Timer letGo: Timer {
        interval: 1500
        onTriggered: kept.holding = false
    }
    readonly property Connections watch: Connections {
        target: kept.flickable
        function onMovementStarted() {
            kept.holding = false
        }
        function onOriginYChanged() {
            if (kept.holding)
                kept.apply()
        }
        function onContentHeightChanged() {
            if (kept.holding)
                kept.apply()
        }
        function onContentYChanged() {
            if (kept.applying)
                return
            // Moved by anything else (the listener, a row brought into view): the view is theirs.
            kept.holding = false
            const view = kept.flickable
            // A window closing to the tray, or going, lays its views out for nothing.
            if (view.Window.window && view.Window.window.visible)
                kept.moved(view.contentY - kept.top())
        }
    }
}
