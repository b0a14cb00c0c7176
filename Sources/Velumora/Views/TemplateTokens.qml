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

    readonly property list<string> tokens: ["%station%", "%track%", "%artist%", "%title%", "%date%", "%time%", "%n%"]

    function meaning(index: int): string {
        switch (index) {
        case 0: return qsTr("станція")
        case 1: return qsTr("виконавець і назва треку")
        case 2: return qsTr("виконавець")
        case 3: return qsTr("назва треку")
        case 4: return qsTr("дата")
        case 5: return qsTr("час")
        default: return qsTr("номер файлу в записі")
        }
    }

    GridLayout {
        columns: 2
        columnSpacing: 10
        rowSpacing: 2
        Repeater {
            // A count, not a list of texts: a switch of language then translates the rows in
            // place instead of making them anew inside the grid.
            model: root.tokens.length
            delegate: Item {
                id: pair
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
                    text: root.tokens[pair.index]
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
                    text: root.meaning(pair.index)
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
