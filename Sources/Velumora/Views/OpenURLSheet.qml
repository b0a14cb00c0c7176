pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// Plays any stream address at once, or hands it to the station editor as a new station. The field
// has the keyboard from the start; Return plays, Escape (the sheet's) closes.
FocusScope {
    id: root
    required property AppModel model
    // The sheet asks to be closed.
    signal dismissed()
    readonly property string title: qsTr("Відкрити URL")

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 40

    OpenURLSheetModel {
        id: sheet
        objectName: "openURLSheetModel"
        model: root.model
    }

    function play() {
        if (sheet.play())
            root.dismissed()
    }

    Keys.onReturnPressed: root.play()
    Keys.onEnterPressed: root.play()

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Label {
            text: root.title
            font.pixelSize: Typography.title2
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Адреса потоку, плейлиста (M3U, PLS) або HLS.")
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "openURLField"
            Layout.fillWidth: true
            focus: true
            placeholderText: "https://…"
            text: sheet.text
            font.pixelSize: Typography.title3
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Адреса")
            onTextEdited: sheet.text = text
            onAccepted: root.play()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SheetButton {
                objectName: "saveAsStationButton"
                text: qsTr("Зберегти як станцію…")
                enabled: sheet.canOpen
                onClicked: sheet.saveAsStation()
            }
            Item {
                Layout.fillWidth: true
            }
            SheetButton {
                objectName: "openURLCancel"
                text: qsTr("Скасувати")
                onClicked: root.dismissed()
            }
            SheetButton {
                objectName: "openURLPlay"
                text: qsTr("Слухати")
                highlighted: true
                enabled: sheet.canOpen
                onClicked: root.play()
            }
        }
    }
}
