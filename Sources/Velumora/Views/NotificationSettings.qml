pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The notification section of the General tab: the two switches, the warning while the desktop
// blocks what they switched on, and a note.
SettingsSection {
    id: root

    required property AppModel model

    title: qsTr("Сповіщення")

    NotificationSettingsModel {
        id: notifications
        model: root.model
    }
    SettingsSwitch {
        objectName: "notifyTracks"
        text: qsTr("Про новий трек")
        checked: notifications.notifyTracks
        onToggled: (on) => notifications.notifyTracks = on
    }
    SettingsSwitch {
        objectName: "notifySchedule"
        text: qsTr("Про записи за розкладом")
        checked: notifications.notifySchedule
        onToggled: (on) => notifications.notifySchedule = on
    }
    RowLayout {
        objectName: "notificationWarning"
        Layout.fillWidth: true
        visible: notifications.showsWarning
        Label {
            Layout.fillWidth: true
            text: qsTr("Система зараз не показує сповіщень Velumora.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: Typography.caption
            color: Theme.orange
        }
        AppButton {
            objectName: "warningOpenSettings"
            visible: notifications.canOpenSystemSettings
            text: qsTr("Відкрити параметри")
            font.pixelSize: Typography.caption
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: notifications.openSystemSettings()
        }
    }
    SettingsNote {
        text: qsTr("Про трек Velumora сповіщає, коли її вікно не на передньому плані. У сповіщенні є кнопка «Зберегти цю пісню».")
    }
}
