import QtQuick
import Velumora

// A plain tool tip made the first time it is to show, for the rows, cards and buttons a window
// holds many of: each tool tip is a popup with items of its own, and most are never shown. The
// tip belongs to the item this sits in.
Item {
    id: root
    // Whether the tip shows now (after its delay).
    property bool shown: false
    property string text
    property int delay: 600
    // The name the tip carries once made, to find it by.
    property string tipName
    // The tip, once made.
    property PlainToolTip tip: null

    visible: false

    function follow() {
        if (shown && !tip && parent)
            tip = tipComponent.createObject(parent, {parent: parent, objectName: tipName, delay: delay, text: Qt.binding(() => root.text)}) as PlainToolTip
        if (tip)
            tip.visible = shown
    }
    onShownChanged: follow()
    Component.onCompleted: follow()

    Component {
        id: tipComponent
        PlainToolTip {}
    }
}
