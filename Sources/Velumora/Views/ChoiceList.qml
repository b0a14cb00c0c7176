pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A picker's choices as a list in a popup of its own, opened below its picker: it scrolls with the
// wheel, the keys and a drag wherever it opens, and shows the current choice, checked, as it
// opens. A Menu opened inside a modal sheet does not scroll, so its lower entries could not be
// reached there.
Popup {
    id: root

    required property MenuChoices choices
    // The row the keys are on; -1 for none.
    property alias currentIndex: list.currentIndex
    // The list of the rows.
    readonly property alias listView: list
    // Wide enough for its widest entry made so far.
    property real widest: 0

    padding: 1
    margins: 8
    // The window, and the sheet it opens in, take no input while it is open.
    modal: true
    dim: false
    focus: true
    width: Math.max(parent ? parent.width : 0, widest + leftPadding + rightPadding + (bar.visible ? bar.width : 0))
    height: Math.min(contentHeight + topPadding + bottomPadding,
                     (Overlay.overlay ? Overlay.overlay.height : 600) - topMargin - bottomMargin)

    function openBelow(picker: Item) {
        parent = picker
        x = 0
        y = picker.height
        open()
    }
    // The nearest row in that direction that can be chosen, from `from`; `from` when none.
    function nextChoosable(from: int, step: int): int {
        for (let row = from + step; row >= 0 && row < choices.count; row += step)
            if (choices.isChoosable(row))
                return row
        return from
    }
    function moveTo(row: int) {
        list.currentIndex = row
        list.positionViewAtIndex(row, ListView.Contain)
    }
    function take(row: int) {
        if (!choices.isChoosable(row))
            return
        choices.choose(row)
        close()
    }

    onAboutToShow: {
        widest = 0
        pointer.from = Qt.point(-1, -1)
        list.model = choices
        const checked = choices.checkedRow
        moveTo(checked >= 0 ? checked : nextChoosable(-1, 1))
        list.positionViewAtIndex(list.currentIndex, ListView.Center)
        list.forceActiveFocus()
    }
    // The rows go with the list once it has closed: a window holds several pickers, nearly
    // always closed.
    onClosed: list.model = null

    contentHeight: list.contentHeight
    ListView {
        id: list
        anchors.fill: parent
        objectName: root.objectName + "List"
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        keyNavigationEnabled: false
        ScrollBar.vertical: ScrollBar {
            id: bar
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // The row under the pointer becomes the current one once the pointer moves: a list that
        // opens under a still pointer starts on the current choice. The move is judged in the
        // window, since the list itself moves and widens under a still pointer as its rows are made.
        HoverHandler {
            id: pointer
            property point from: Qt.point(-1, -1)
            onPointChanged: {
                const inWindow = point.scenePosition
                if (from.x < 0) {
                    from = inWindow
                    return
                }
                if (inWindow.x === from.x && inWindow.y === from.y)
                    return
                from = inWindow
                const at = point.position
                const row = list.indexAt(at.x + list.contentX, at.y + list.contentY)
                if (root.choices.isChoosable(row))
                    list.currentIndex = row
            }
        }

        // A page of rows for PageUp and PageDown.
        readonly property int page: Math.max(1, Math.floor(height / 28) - 1)
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Down: root.moveTo(root.nextChoosable(currentIndex, 1)); break
            case Qt.Key_Up: root.moveTo(root.nextChoosable(currentIndex, -1)); break
            case Qt.Key_PageDown: root.moveTo(root.nextChoosable(Math.min(currentIndex + page, count), -1)); break
            case Qt.Key_PageUp: root.moveTo(root.nextChoosable(Math.max(currentIndex - page, -1), 1)); break
            case Qt.Key_Home: root.moveTo(root.nextChoosable(-1, 1)); break
            case Qt.Key_End: root.moveTo(root.nextChoosable(count, -1)); break
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space: root.take(currentIndex); break
            default: return
            }
            event.accepted = true
        }

        delegate: AppMenuItem {
            id: entry
            required property int index
            // The choice's row: title, isSeparator, enabled, checkable, checked, symbol.
            required property var model
            readonly property bool isSeparator: model.isSeparator
            objectName: "choice-" + index
            width: ListView.view.width
            height: isSeparator ? 9 : implicitHeight
            // A title's "&" is no mnemonic ("R&B").
            text: isSeparator ? "" : model.title.replace(/&/g, "&&")
            Accessible.name: isSeparator ? "" : model.title
            Accessible.ignored: isSeparator
            enabled: !isSeparator && model.enabled
            checkable: !isSeparator && model.checkable
            checked: model.checked
            highlighted: ListView.isCurrentItem
            icon.source: model.symbol.length > 0 ? "image://symbol/" + model.symbol : ""
            // Only the model's choice is checked: a click hands the row over and closes.
            onToggled: checked = Qt.binding(() => entry.model.checked)
            onClicked: root.take(index)
            Component.onCompleted: root.widest = Math.max(root.widest, implicitWidth)
            onImplicitWidthChanged: root.widest = Math.max(root.widest, implicitWidth)

            Rectangle {
                visible: entry.isSeparator
                x: 6
                width: parent.width - 12
                y: 4
                height: 1
                color: Theme.separator
            }
        }
    }

    background: Rectangle {
        color: root.palette.base
        border.color: Theme.separator
    }
}
