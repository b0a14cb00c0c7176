pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The Permissions tab: what Velumora asks of the system. The notification permission is read
// when the tab comes on screen and every 2 seconds while it shows.
ColumnLayout {
    id: root

    required property AppModel model
    // The window shows this tab now.
    readonly property bool shown: root.visible && root.Window.visibility !== Window.Hidden

    spacing: 18

    NotificationSettingsModel {
        id: notifications
        model: root.model
        polling: root.shown
    }

    SettingsSection {
        SettingsNote {
            text: qsTr("Тут зібрано все, що Velumora просить у системи. Кожен дозвіл можна змінити будь-коли.")
        }
    }
    SettingsSection {
        PermissionRow {
            objectName: "notificationPermission"
            symbol: "bell.badge.fill"
            granted: notifications.granted
            title: qsTr("Сповіщення")
            detail: qsTr("Назва нового треку з кнопкою «Зберегти цю пісню» та повідомлення про записи за розкладом.")
            stateText: notifications.stateText
            tone: notifications.tone
            AppButton {
                objectName: "notificationAction"
                visible: notifications.action !== NotificationSettingsModel.NoAction
                highlighted: notifications.action === NotificationSettingsModel.Ask
                text: notifications.action === NotificationSettingsModel.Ask ? qsTr("Дозволити") : qsTr("Відкрити параметри")
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: notifications.action === NotificationSettingsModel.Ask ? notifications.request() : notifications.openSystemSettings()
            }
        }
    }
    SettingsSection {
        PermissionRow {
            objectName: "hotKeyPermission"
            symbol: "keyboard.fill"
            granted: true
            title: qsTr("Гарячі клавіші й медіаклавіші")
            detail: qsTr("Окремого дозволу не потребують: Velumora не стежить за клавіатурою, а лише отримує від системи вибрані комбінації.")
            stateText: qsTr("Дозвіл не потрібен")
            tone: NotificationSettingsModel.Good
        }
    }
}
