// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// The sheet the model names, presented over the window; a sheet of another identity replaces it,
// and closing it clears the model's sheet. Each kind of sheet has its content component below,
// sized by its content. A dialog rather than a plain popup, whose title names it for assistive
// technology (Qt 6.4 takes no accessible name on a popup); the content shows its own heading.
Dialog {
    id: root
    required property MainViewModel view
    // The identity of the sheet on show.
    property string shownID
    // Its kind (AppSheet's case), taken with the identity.
    property int shownKind: -1

    objectName: "sheet"
    // Not modal: Qt 6.4 keeps the wheel from every other popup while a modal one is open, so the
    // lists that open in the sheet would not scroll. Its dimming holds the window behind instead.
    modal: false
    dim: true
    Overlay.modeless: Rectangle {
        color: Theme.dimming
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    padding: 0
    header: null
    footer: null
    title: titleOf(contentItem)
    // Each kind of content names its sheet with its title.
    function titleOf(loader) {
        return loader.item ? loader.item.title : ""
    }
    // The content takes the keyboard while the sheet is open.
    focus: true

    // The content's loader follows this, so that a new sheet builds its content afresh.
    property bool contentActive: true

    // The content of each kind of sheet, by AppSheet's case.
    readonly property list<Component> contents: [stationEditor, scheduleEditor, openURL]

    function present() {
        if (view.sheetID.length === 0) {
            // The content goes at once: a check under way ends with it.
            shownID = ""
            contentActive = false
            close()
            return
        }
        // A new identity: the old content goes, the new one is built from scratch, once.
        contentActive = false
        shownID = view.sheetID
        shownKind = view.sheetKind
        contentActive = true
        open()
        focusContent()
    }

    // The new content takes the keyboard (its first field).
    function focusContent() {
        root.contentItem.forceActiveFocus()
    }
    onOpened: focusContent()

    Connections {
        target: root.view
        function onSheetChanged() {
            if (root.view.sheetID !== root.shownID)
                root.present()
        }
    }
    Component.onCompleted: present()
    onClosed: if (view.sheetID.length > 0) view.dismissSheet()

    background: Rectangle {
        radius: 10
        color: Theme.card
        border.width: 1
        border.color: Theme.glassBorder
    }

    contentItem: Loader {
        objectName: "sheetContent"
        focus: true
        active: root.contentActive
        sourceComponent: root.shownKind >= 0 && root.shownKind < root.contents.length ? root.contents[root.shownKind] : null
    }

    Component {
        id: stationEditor
        StationEditor {
            focus: true
            model: root.view.model
            onDismissed: root.close()
        }
    }
    Component {
        id: scheduleEditor
        ScheduleEditorSheet {
            focus: true
            appModel: root.view.model
        }
    }
    Component {
        id: openURL
        OpenURLSheet {
            focus: true
            model: root.view.model
            onDismissed: root.close()
        }
    }
}
