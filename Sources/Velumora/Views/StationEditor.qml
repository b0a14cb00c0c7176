pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// Creates or edits one of the user's own stations: its name, its stream addresses (the first and
// its mirrors), its site, country and genre, and for a new one its folder; the first usable
// address can be checked live before saving. Return saves (when it can), Escape (the sheet's)
// closes without saving.
FocusScope {
    id: root
    required property AppModel model
    // The sheet asks to be closed.
    signal dismissed()
    readonly property string title: editor.title

    implicitWidth: 560
    implicitHeight: Math.max(520, Math.min(heading.implicitHeight + form.implicitHeight + checkStatus.implicitHeight + bar.implicitHeight + 70, 720))

    StationEditorModel {
        id: editor
        objectName: "stationEditorModel"
        model: root.model
    }

    function save() {
        if (editor.save())
            root.dismissed()
    }

    Keys.onReturnPressed: root.save()
    Keys.onEnterPressed: root.save()

    // A labelled row of the form: the label on the left, the control filling the rest.
    component FormRow: RowLayout {
        id: row
        property string label
        default property alias control: slot.data
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.preferredWidth: 110
            text: row.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            color: Theme.primary
        }
        Item {
            id: slot
            Layout.fillWidth: true
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        }
    }

    // A group of rows on a light card.
    component FormSection: Rectangle {
        default property alias rows: rowsColumn.data
        Layout.fillWidth: true
        implicitHeight: rowsColumn.implicitHeight + 20
        radius: 10
        color: Theme.quinary
        border.width: 1
        border.color: Theme.separator
        ColumnLayout {
            id: rowsColumn
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8
        }
    }

    Label {
        id: heading
        x: 20
        y: 20
        width: root.width - 40
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Typography.title2
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ScrollView {
        id: scroller
        anchors.top: heading.bottom
        anchors.topMargin: 14
        anchors.bottom: checkStatus.top
        anchors.bottomMargin: 6
        x: 20
        width: root.width - 40
        contentWidth: availableWidth
        clip: true
        focus: true

        ColumnLayout {
            id: form
            width: scroller.availableWidth
            spacing: 14

            FormSection {
                FormRow {
                    label: qsTr("Назва")
                    TextField {
                        objectName: "editorName"
                        width: parent.width
                        focus: true
                        text: editor.name
                        placeholderText: qsTr("Наприклад, Orbalune")
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Назва")
                        onTextEdited: editor.name = text
                        onAccepted: root.save()
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: qsTr("Адреси потоку")
                    font: Typography.headlineFont
                    color: Theme.secondary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                FormSection {
                    Repeater {
                        model: editor.streamCount
                        delegate: FormRow {
                            id: streamRow
                            required property int index
                            label: editor.streamLabels[index] ?? ""
                            RowLayout {
                                width: parent.width
                                spacing: 6
                                TextField {
                                    objectName: "editorStream-" + streamRow.index
                                    Layout.fillWidth: true
                                    text: editor.streams[streamRow.index] ?? ""
                                    placeholderText: "https://…"
                                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                                    Accessible.role: Accessible.EditableText
                                    Accessible.name: streamRow.label
                                    onTextEdited: editor.setStream(streamRow.index, text)
                                    onAccepted: root.save()
                                }
                                StripButton {
                                    objectName: "editorRemoveStream-" + streamRow.index
                                    visible: editor.streamCount >= 2
                                    symbol: "minus.circle"
                                    help: qsTr("Прибрати")
                                    onClicked: editor.removeStream(streamRow.index)
                                }
                            }
                        }
                    }
                    AppButton {
                        objectName: "editorAddMirror"
                        flat: true
                        text: qsTr("Додати дзеркало")
                        icon.source: "image://symbol/plus"
                        icon.width: 12
                        icon.height: 12
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        onClicked: editor.addMirror()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Підійде адреса потоку, плейлиста (M3U, PLS) або HLS. Якщо перша не відповідає, Velumora перейде на наступну.")
                    font: Typography.calloutFont
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                }
            }

            FormSection {
                FormRow {
                    label: qsTr("Сайт")
                    TextField {
                        objectName: "editorHomepage"
                        width: parent.width
                        text: editor.homepage
                        placeholderText: "https://…"
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Сайт")
                        onTextEdited: editor.homepage = text
                        onAccepted: root.save()
                    }
                }
                FormRow {
                    label: qsTr("Країна")
                    ChoicePicker {
                        objectName: "editorCountry"
                        width: parent.width
                        choices: editor.countries
                        label: qsTr("Країна")
                    }
                }
                FormRow {
                    label: qsTr("Жанр")
                    ChoicePicker {
                        objectName: "editorGenre"
                        width: parent.width
                        choices: editor.genres
                        label: qsTr("Жанр")
                    }
                }
                FormRow {
                    visible: !editor.editing
                    label: qsTr("Тека")
                    ChoicePicker {
                        objectName: "editorFolder"
                        width: parent.width
                        choices: editor.folders
                        label: qsTr("Тека")
                    }
                }
            }
        }
    }

    // On a line of its own above the buttons, so that a stream's whole format shows.
    StreamCheckStatus {
        id: checkStatus
        objectName: "streamCheckStatus"
        anchors.bottom: bar.top
        anchors.bottomMargin: 10
        x: 20
        width: root.width - 40
        check: editor.check
    }

    RowLayout {
        id: bar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        x: 20
        width: root.width - 40
        spacing: 10
        SheetButton {
            objectName: "editorCheck"
            text: qsTr("Перевірити потік")
            enabled: editor.canCheck
            onClicked: editor.checkStream()
        }
        Item {
            Layout.fillWidth: true
        }
        SheetButton {
            objectName: "editorCancel"
            Layout.leftMargin: 8
            text: qsTr("Скасувати")
            onClicked: root.dismissed()
        }
        SheetButton {
            objectName: "editorSave"
            text: qsTr("Зберегти")
            highlighted: true
            enabled: editor.canSave
            onClicked: root.save()
        }
    }
}
