pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The Tracks tab: what is looked up and shown about the titles on air, automatic song
// recognition, and the Last.fm connection.
ColumnLayout {
    id: root

    required property AppModel model

    spacing: 18

    TracksSettingsModel {
        id: tracks
        model: root.model
    }

    SettingsSection {
        title: qsTr("Обкладинки й логотипи")
        SettingsSwitch {
            objectName: "lookUpCovers"
            text: qsTr("Шукати обкладинки треків")
            checked: tracks.lookUpCovers
            onToggled: (on) => tracks.lookUpCovers = on
        }
        SettingsNote {
            text: qsTr("Назву треку Velumora шукає в каталозі Apple Music: звідти обкладинка, альбом і пряме посилання. Інші дані не передаються.")
        }
        SettingsSwitch {
            objectName: "showLogos"
            text: qsTr("Показувати логотипи станцій")
            checked: tracks.showLogos
            onToggled: (on) => tracks.showLogos = on
        }
    }

    SettingsSection {
        title: qsTr("Розпізнавання пісень")
        SettingsSwitch {
            objectName: "recognizeAutomatically"
            text: qsTr("Розпізнавати пісні, коли станція не передає назв")
            checked: tracks.recognizeAutomatically
            onToggled: (on) => tracks.recognizeAutomatically = on
        }
        SettingsNote {
            text: qsTr("Velumora надсилає 12 секунд ефіру службі розпізнавання з вашим ключем доступу й показує знайдену пісню. Кнопка розпізнавання в плеєрі впізнає пісню будь-коли.")
        }
        Label {
            objectName: "recognitionTrouble"
            Layout.fillWidth: true
            visible: tracks.troubleText.length > 0
            text: tracks.troubleText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: Typography.caption
            color: Theme.orange
        }
    }

    SettingsSection {
        title: "Last.fm"
        LastFMRow {
            model: root.model
        }
    }
}
