pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The tokens a file-name template may hold, each with what it stands for; the tokens can be
// selected and copied, nothing more.
ColumnLayout {
    id: root

    spacing: 4

    GridLayout {
        columns: 2
        columnSpacing: 10
        rowSpacing: 2
        Repeater {
            model: [
                ["%station%", qsTr("станція")],
                ["%track%", qsTr("виконавець і назва треку")],
                ["%artist%", qsTr("виконавець")],
                ["%title%", qsTr("назва треку")],
                ["%date%", qsTr("дата")],
                ["%time%", qsTr("час")],
                ["%n%", qsTr("номер файлу в записі")]
            ]
            delegate: Item {
                id: pair
                required property var modelData
                required property int index
                // One row per token: the token, then what it stands for.
                Layout.columnSpan: 2
                Layout.fillWidth: true
                implicitHeight: Math.max(token.implicitHeight, meaning.implicitHeight)
                TextEdit {
                    id: token
                    objectName: "templateToken-" + pair.index
                    width: 90
                    readOnly: true
                    selectByMouse: true
                    text: pair.modelData[0]
                    textFormat: TextEdit.PlainText
                    font.family: Typography.monospaceFamily
                    font.pixelSize: Typography.caption
                    color: Theme.secondary
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.onAccent
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    id: meaning
                    anchors.left: token.right
                    anchors.leftMargin: 10
                    text: pair.modelData[1]
                    textFormat: Text.PlainText
                    font.pixelSize: Typography.caption
                    color: Theme.secondary
                }
            }
        }
    }
    Label {
        text: qsTr("Скісна риска (/) створює теку.")
        textFormat: Text.PlainText
        font.pixelSize: Typography.caption
        color: Theme.secondary
    }
}
