pragma ComponentBehavior: Bound
import QtQuick

// Drags the payload as plain text (so it drops into other programs too) once the pointer has moved
// past the drag threshold with the button held. The system drag starts once per press, from the
// event loop rather than from inside the pointer's delivery, and nothing binds to the drag's own
// state: a binding on Drag.active started a second system drag inside the first.
Item {
    id: source

    required property string payload
    // The pointer drags this item now.
    readonly property bool dragging: handler.active

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
    Drag.mimeData: ({ "text/plain": source.payload })

    // Whether this press has started its drag.
    property bool started: false

    function begin() {
        if (!handler.active || source.started || source.Drag.active || source.payload.length === 0)
            return
        source.started = true
        // Runs the system drag until the drop; afterwards Drag.active is false again.
        source.Drag.active = true
    }

    DragHandler {
        id: handler
        target: null
        onActiveChanged: {
            if (active)
                later.restart()
            else
                source.started = false
        }
    }
    // The next turn of the event loop.
    Timer {
        id: later
        interval: 0
        onTriggered: source.begin()
    }
}
