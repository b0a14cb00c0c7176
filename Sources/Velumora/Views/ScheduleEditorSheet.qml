pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The schedule editor: which station, once or weekly on chosen days, when it starts and how long
// it lasts; "Видалити" for an entry of the schedule, "Скасувати" (Esc closes the sheet as well)
// and "Зберегти" (Return,
// while there is a station to record and a time still to come). It edits a copy of the sheet's
// entry; only saving or deleting reaches the schedule. The station picker has the keyboard when
// it opens.
FocusScope {
    id: root

    required property AppModel appModel
    readonly property alias editor: editorModel
    readonly property string title: editorModel.title

    implicitWidth: 520
    implicitHeight: form.implicitHeight + 40

    ScheduleEditorModel {
        id: editorModel
        model: root.appModel
    }

    ColumnLayout {
        id: form
        x: 20
        y: 20
        width: root.width - 40
        spacing: 12

        Label {
            objectName: "scheduleEditorTitle"
            text: root.title
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: Typography.title2
            font.weight: Font.Bold
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                text: qsTr("Станція")
                textFormat: Text.PlainText
                font: Typography.bodyFont
                color: Theme.primary
            }
            ChoicePicker {
                objectName: "scheduleStation"
                Layout.fillWidth: true
                focus: true
                choices: editorModel.stations
                label: qsTr("Станція")
            }
        }

        SettingsSwitch {
            objectName: "scheduleWeekly"
            text: qsTr("Повторювати щотижня")
            checked: editorModel.weekly
            onToggled: (on) => editorModel.setWeekly(on)
        }

        RowLayout {
            visible: editorModel.weekly
            Layout.fillWidth: true
            spacing: 12
            Label {
                text: qsTr("Дні")
                textFormat: Text.PlainText
                font: Typography.bodyFont
                color: Theme.primary
            }
            Row {
                objectName: "scheduleWeekdays"
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: editorModel.weekdays
                    delegate: WeekdayButton {
                        required property var modelData
                        objectName: "weekday-" + modelData.number
                        title: modelData.title
                        name: modelData.name
                        isOn: modelData.on
                        onClicked: editorModel.toggleWeekday(modelData.number)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                text: qsTr("Початок")
                textFormat: Text.PlainText
                font: Typography.bodyFont
                color: Theme.primary
            }
            DateTimePicker {
                objectName: "scheduleStart"
                Layout.fillWidth: true
                showsDate: !editorModel.weekly
                calendarLocale: Qt.locale(editorModel.localeName)
                year: editorModel.year
                month: editorModel.month
                day: editorModel.day
                hour: editorModel.hour
                minute: editorModel.minute
                onDateChosen: (year, month, day) => editorModel.setStartDate(year, month, day)
                onTimeChosen: (hour, minute) => editorModel.setStartTime(hour, minute)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                Layout.rightMargin: 6
                text: qsTr("Тривалість")
                textFormat: Text.PlainText
                font: Typography.bodyFont
                color: Theme.primary
            }
            Label {
                id: duration
                objectName: "scheduleDuration"
                // As wide as the widest length, so that the buttons beside it stay under the pointer.
                Layout.preferredWidth: widest
                property real widest: 0
                readonly property var steps: editorModel.durationSteps
                onStepsChanged: measure()
                onFontChanged: measure()
                Component.onCompleted: measure()
                function measure() {
                    let most = 0
                    for (const step of steps) {
                        durationMetrics.text = step
                        most = Math.max(most, durationMetrics.advanceWidth)
                    }
                    widest = Math.ceil(most)
                }
                TextMetrics {
                    id: durationMetrics
                    font: duration.font
                }
                text: editorModel.durationText
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.primary
            }
            AppToolButton {
                objectName: "shorterButton"
                text: "−"
                enabled: editorModel.minutes > 15
                Accessible.name: qsTr("Коротше")
                onClicked: editorModel.step(-1)
            }
            AppToolButton {
                objectName: "longerButton"
                text: "+"
                enabled: editorModel.minutes < 720
                Accessible.name: qsTr("Довше")
                onClicked: editorModel.step(1)
            }
        }

        SettingsNote {
            text: qsTr("Запис іде, коли Velumora відкрита (можна й лише в треї), а комп’ютер не спить. Те, що ви слухаєте в цей час, не зміниться.")
        }
        SettingsNote {
            objectName: "scheduleSaveNote"
            visible: editorModel.saveNote.length > 0
            text: editorModel.saveNote
            color: Theme.orange
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppButton {
                objectName: "deleteScheduleButton"
                visible: !editorModel.isNew
                text: qsTr("Видалити")
                Accessible.name: text
                onClicked: editorModel.remove()
            }
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelScheduleButton"
                text: qsTr("Скасувати")
                Accessible.name: text
                onClicked: editorModel.cancel()
            }
            AppButton {
                objectName: "saveScheduleButton"
                text: qsTr("Зберегти")
                highlighted: true
                enabled: editorModel.canSave
                Accessible.name: text
                onClicked: editorModel.save()
            }
        }

    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: editorModel.save()
    }
}
