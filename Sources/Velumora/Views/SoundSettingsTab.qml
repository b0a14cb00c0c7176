pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The Sound tab: where the sound goes (the output picker, the network speakers when the sound
// server has found some) and how it sounds (the equalizer's switch, its preset and its ten bands).
// Every control writes the model at once; the device list is read again each time the tab shows.
ColumnLayout {
    id: root

    required property AppModel model

    objectName: "soundSettings"
    spacing: 18
    onVisibleChanged: if (visible) root.model.sound.refreshOutputs()
    Component.onCompleted: if (visible) root.model.sound.refreshOutputs()

    SettingsSection {
        Layout.fillWidth: true
        title: qsTr("Вихід")

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Виводити звук на")
                font: Typography.bodyFont
                color: Theme.primary
            }
            ChoicePicker {
                objectName: "outputPicker"
                label: qsTr("Виводити звук на")
                choices: OutputChoices {
                    model: root.model
                }
            }
        }
        RowLayout {
            objectName: "networkSpeakersRow"
            Layout.fillWidth: true
            visible: speakers.available
            Label {
                Layout.fillWidth: true
                text: qsTr("AirPlay")
                font: Typography.bodyFont
                color: Theme.primary
            }
            NetworkSpeakersButton {
                id: speakers
                objectName: "networkSpeakersButton"
                model: root.model
            }
        }
        SettingsNote {
            text: qsTr("Кнопка AirPlay відкриває список колонок і телевізорів поруч, які знайшов звуковий сервер. Виберіть там пристрій, і Velumora гратиме на ньому.")
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        title: qsTr("Еквалайзер")

        AppSwitch {
            objectName: "equalizerSwitch"
            Layout.fillWidth: true
            text: qsTr("Еквалайзер")
            checked: root.model.sound.equalizerEnabled
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
            onToggled: root.model.sound.equalizerEnabled = checked
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Звучання")
                font: Typography.bodyFont
                color: root.model.sound.equalizerEnabled ? Theme.primary : Theme.secondary
            }
            ChoicePicker {
                objectName: "presetPicker"
                label: qsTr("Звучання")
                enabled: root.model.sound.equalizerEnabled
                choices: PresetChoices {
                    model: root.model
                }
            }
        }
        EqualizerBands {
            Layout.fillWidth: true
            model: root.model
        }
        SettingsNote {
            text: qsTr("Еквалайзер змінює лише те, що ви чуєте. Записи лишаються такими, як їх передає станція.")
        }
    }
}
