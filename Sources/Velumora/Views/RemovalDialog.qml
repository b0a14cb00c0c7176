import QtQuick
import QtQuick.Controls
import Velumora

// Asks before one of the user's own stations leaves the library for good.
Dialog {
    id: root
    required property MainViewModel view

    objectName: "removalDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    title: view.pendingRemovalTitle
    Connections {
        target: root.view
        function onPendingRemovalChanged() {
            if (root.view.hasPendingRemoval)
                root.open()
            else
                root.close()
        }
    }
    Component.onCompleted: if (view.hasPendingRemoval) open()
    closePolicy: Popup.CloseOnEscape
    // Whatever closes it, the pending removal is over; only the Delete button removes.
    onClosed: view.cancelRemoval()

    Label {
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("Це ваша власна станція: вона є лише в бібліотеці й зникне назавжди.")
    }

    // Qt 6.4's qmllint does not see the button roles, which the box takes from its extension
    // namespace; they resolve when the dialog is made (the views' tests fail on any QML warning).
    footer: DialogButtonBox {
        AppButton {
            objectName: "removeButton"
            text: qsTr("Видалити")
            // qmllint disable
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            // qmllint enable
            onClicked: {
                root.view.confirmRemoval()
                root.close()
            }
        }
        AppButton {
            objectName: "cancelRemovalButton"
            text: qsTr("Скасувати")
            // qmllint disable
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            // qmllint enable
            onClicked: root.close()
        }
    }
}
