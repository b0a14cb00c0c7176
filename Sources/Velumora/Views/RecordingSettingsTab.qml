pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The Recording tab: where recordings go, how their files are named (with the template's tokens
// and an example of the path it gives), one file per track, and the format they are saved in.
ColumnLayout {
    id: root

    required property AppModel model

    spacing: 18

    RecordingSettingsModel {
        id: settings
        model: root.model
    }

    SettingsSection {
        title: qsTr("Тека")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                text: qsTr("Тека для записів")
                textFormat: Text.PlainText
                font.pixelSize: Typography.body
                color: Theme.primary
            }
            Label {
                objectName: "recordingFolderPath"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: settings.folderPath
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: Typography.body
                color: Theme.secondary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "showRecordingFolder"
                text: qsTr("Показати в теці")
                Accessible.name: text
                onClicked: settings.showFolder()
            }
            AppButton {
                objectName: "changeRecordingFolder"
                text: qsTr("Змінити…")
                Accessible.name: text
                onClicked: settings.chooseFolder()
            }
        }
    }

    SettingsSection {
        title: qsTr("Назви файлів")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                text: qsTr("Шаблон")
                textFormat: Text.PlainText
                font.pixelSize: Typography.body
                color: Theme.primary
            }
            TextField {
                id: templateField
                objectName: "recordingTemplate"
                Layout.fillWidth: true
                text: settings.templateText
                placeholderText: settings.defaultTemplate
                font: Typography.bodyFont
                Accessible.name: qsTr("Шаблон")
                onTextEdited: settings.templateText = text
            }
        }
        TemplateTokens {
            Layout.fillWidth: true
        }
        SettingsNote {
            objectName: "recordingExample"
            text: qsTr("Приклад: %1").arg(settings.example)
        }
        SettingsSwitch {
            objectName: "splitRecordings"
            text: qsTr("Окремий файл для кожного треку")
            checked: settings.splitRecordings
            onToggled: (on) => settings.splitRecordings = on
        }
        SettingsNote {
            text: qsTr("Файл закінчується саме там, де станція оголошує наступний трек.")
        }
    }

    SettingsSection {
        title: qsTr("Формат")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: qsTr("Зберігати як")
                textFormat: Text.PlainText
                font.pixelSize: Typography.body
                color: Theme.primary
            }
            ChoicePicker {
                objectName: "recordingFormatPicker"
                label: qsTr("Зберігати як")
                choices: RecordingFormatChoices {
                    model: root.model
                }
            }
        }
        SettingsNote {
            objectName: "recordingFormatNote"
            text: settings.formatNote
        }
    }
}
