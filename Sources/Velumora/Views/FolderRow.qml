pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// One folder of the library in the sidebar: the disclosure arrow, the folder symbol, the name (or
// the rename field while the model renames this folder) and the number of stations inside, at
// any depth. A click shows the folder's page; the row drags the folder and takes drops (to the
// end of the folder, also while it is collapsed).
Item {
    id: row

    required property LibraryActions actions
    // The folder's UUID text.
    required property string folder
    required property string name
    required property int depth
    required property int count
    required property bool expanded
    required property bool selected
    required property bool renaming
    required property string payload

    property bool targeted: false
    readonly property bool hovering: hover.hovered

    implicitHeight: 28
    implicitWidth: 200

    // Enter and a loss of focus commit (only while this folder is still being renamed), Esc cancels.
    function commit(text: string) {
        row.actions.commitRename(row.folder, text)
    }
    function cancel() {
        row.actions.cancelRename()
    }
    // The field takes the old name and the focus when the rename starts.
    function beginRename() {
        renameField.text = row.name
        renameField.selectAll()
        renameField.forceActiveFocus()
    }

    onRenamingChanged: {
        if (renaming)
            beginRename()
    }
    Component.onCompleted: {
        if (renaming)
            beginRename()
    }

    function dropHere(text: string): bool {
        return row.actions.drop(text, row.folder)
    }

    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.onPressAction: row.actions.selectFolder(row.folder)

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.foreground
        opacity: row.selected ? 0.09 : (row.hovering ? 0.045 : 0)
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.color: Theme.accent
        border.width: row.targeted ? 2 : 0
    }

    HoverHandler {
        id: hover
    }
    // Whether the point of the row lies on the item.
    function lies(at: point, item: Item): bool {
        const local = item.mapFromItem(row, at.x, at.y)
        return item.visible && item.contains(local)
    }
    // The row's handlers see every click (the drag handler on top takes them all), so the
    // disclosure and the rename field keep theirs here: toggling or editing opens no page and
    // leaves the search alone.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: eventPoint => {
            if (row.lies(eventPoint.position, disclosure) || row.lies(eventPoint.position, renameField))
                return
            row.actions.selectFolder(row.folder)
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    FolderMenu {
        id: menu
        actions: row.actions
        folder: row.folder
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: row.depth * 14 + 4
        anchors.rightMargin: 8
        spacing: 4

        Item {
            id: disclosure
            objectName: "disclosure"
            Layout.preferredWidth: 12
            Layout.preferredHeight: 20
            Accessible.role: Accessible.Button
            Accessible.name: row.expanded ? qsTr("Згорнути") : qsTr("Розгорнути")
            Accessible.onPressAction: row.actions.toggleCollapsed(row.folder)
            SymbolIcon {
                anchors.centerIn: parent
                name: "chevron.right"
                size: 9
                color: Theme.tertiary
                rotation: row.expanded ? 90 : 0
                Behavior on rotation {
                    NumberAnimation {
                        duration: Theme.duration(200)
                        easing.type: Easing.OutBack
                        easing.overshoot: 0.6
                    }
                }
            }
            TapHandler {
                onTapped: row.actions.toggleCollapsed(row.folder)
            }
        }
        SymbolIcon {
            Layout.preferredWidth: 16
            name: row.expanded ? "folder" : "folder.fill"
            size: 14
            color: row.selected ? Theme.accent : Theme.secondary
        }
        Label {
            objectName: "folderName"
            visible: !row.renaming
            Layout.fillWidth: true
            text: row.name
            textFormat: Text.PlainText
            // The row itself carries the name.
            Accessible.ignored: true
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.primary
            font: Typography.bodyFont
        }
        TextField {
            id: renameField
            objectName: row.renaming ? "renameField" : ""
            visible: row.renaming
            Layout.fillWidth: true
            placeholderText: qsTr("Назва теки")
            Accessible.name: qsTr("Назва теки")
            font: Typography.bodyFont
            padding: 2
            background: null
            onAccepted: row.commit(text)
            onActiveFocusChanged: {
                if (!activeFocus && row.renaming)
                    row.commit(text)
            }
            Keys.onEscapePressed: row.cancel()
        }
        Item {
            Layout.minimumWidth: 4
        }
        Label {
            objectName: "folderCount"
            text: String(row.count)
            textFormat: Text.PlainText
            Accessible.ignored: true
            font.pixelSize: Typography.caption
            color: Theme.tertiary
        }
    }

    DragSource {
        anchors.fill: parent
        payload: row.payload
    }
    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: row.targeted = true
        onExited: row.targeted = false
        onDropped: drop => {
            row.targeted = false
            if (row.dropHere(drop.text))
                drop.acceptProposedAction()
        }
    }
}
