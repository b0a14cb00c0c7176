// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// The sheet the model names, presented over the window; a sheet of another identity replaces it,
// and closing it clears the model's sheet.
Popup {
    id: root
    required property MainViewModel view
    // The identity of the sheet on show.
    property string shownID

    objectName: "sheet"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 520
    // The schedule editor's form is taller than the others.
    height: view.sheetKind === 1 ? 640 : 360
    closePolicy: Popup.CloseOnEscape
    padding: 20

    // The content's loader follows this, so that a new sheet builds its content afresh.
    property bool contentActive: true

    function present() {
        if (view.sheetID.length === 0) {
            shownID = ""
            close()
            return
        }
        // A new identity: the old content goes, the new one is built from scratch.
        shownID = view.sheetID
        contentActive = false
        contentActive = true
        open()
    }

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

    // Each kind's content.
    readonly property Component scheduleEditor: Component {
        ScheduleEditorSheet { appModel: root.view.model }
    }
    readonly property Component placeholder: Component {
        PlaceholderScreen {
            title: {
                switch (root.view.sheetKind) {
                case 0: return qsTr("Станція")
                case 1: return qsTr("Запис за розкладом")
                default: return qsTr("Відкрити URL")
                }
            }
        }
    }

    contentItem: Item {
        Loader {
            anchors.fill: parent
            active: root.contentActive
            sourceComponent: root.view.sheetKind === 1 ? root.scheduleEditor : root.placeholder
        }
        Button {
            objectName: "sheetDone"
            visible: root.view.sheetKind !== 1
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: qsTr("Закрити")
            onClicked: root.close()
        }
    }
}
