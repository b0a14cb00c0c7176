import QtQuick
import QtQuick.Controls
import Velumora

// Asks before something is emptied for good: a title, a message, the destructive button and
// "Скасувати". Only the destructive button acts; any other way out leaves everything as it was.
Dialog {
    id: root

    property string message
    property string confirmText
    signal confirmed()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    closePolicy: Popup.CloseOnEscape

    Label {
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.message
    }

    // Qt 6.4's qmllint does not see the button roles, which the box takes from its extension
    // namespace; they resolve when the dialog is made (the views' tests fail on any QML warning).
    footer: DialogButtonBox {
        AppButton {
            objectName: root.objectName + "Confirm"
            text: root.confirmText
            Accessible.name: text
            // qmllint disable
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            // qmllint enable
            onClicked: {
                root.confirmed()
                root.close()
            }
        }
        AppButton {
            objectName: root.objectName + "Cancel"
            text: qsTr("Скасувати")
            Accessible.name: text
            // qmllint disable
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            // qmllint enable
            onClicked: root.close()
        }
    }
}
