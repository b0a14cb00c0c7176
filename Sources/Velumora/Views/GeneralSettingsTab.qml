pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The General tab: who the program is, the interface language (switched at once), what closing
// the window does, and the notifications.
ColumnLayout {
    id: root

    required property AppModel model

    spacing: 18

    AboutContent {
        id: about
    }

    SettingsSection {
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 14
            Image {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                sourceSize.width: 128
                sourceSize.height: 128
                source: "qrc:/Resources/AppIcon.svg"
                smooth: true
                mipmap: true
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Label {
                    text: "Velumora"
                    textFormat: Text.PlainText
                    font.pixelSize: Typography.title2
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                TextEdit {
                    objectName: "generalVersion"
                    text: about.version
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font.pixelSize: Typography.body
                    font.family: Typography.monospaceFamily
                    color: Theme.secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Інтернет-радіо для меломанів: десятки тисяч станцій з усього світу, улюблені під рукою, запис ефіру й розпізнавання пісень.")
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Typography.callout
                    color: Theme.primary
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: about.authorLabel
                textFormat: Text.PlainText
                color: Theme.primary
            }
            Label {
                text: about.authorName
                textFormat: Text.PlainText
                color: Theme.secondary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: qsTr("Сайт")
                textFormat: Text.PlainText
                color: Theme.primary
            }
            AppButton {
                objectName: "siteLink"
                flat: true
                text: about.siteName
                palette.buttonText: Theme.accent
                Accessible.role: Accessible.Link
                Accessible.name: text
                onClicked: Qt.openUrlExternally(about.siteLink)
            }
            AppButton {
                objectName: "appPageLink"
                flat: true
                text: qsTr("Сторінка програми")
                palette.buttonText: Theme.accent
                Accessible.role: Accessible.Link
                Accessible.name: text
                onClicked: Qt.openUrlExternally(about.appPageLink)
            }
        }
    }

    SettingsSection {
        title: qsTr("Мова")
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Мова інтерфейсу")
                textFormat: Text.PlainText
                color: Theme.primary
            }
            ComboBox {
                id: picker
                objectName: "languagePicker"
                Layout.preferredWidth: 200
                model: ShellSettings.languageChoices
                currentIndex: ShellSettings.languageIndex
                Accessible.role: Accessible.ComboBox
                Accessible.name: qsTr("Мова інтерфейсу")
                onActivated: (index) => ShellSettings.chooseLanguageAt(index)
            }
        }
        SettingsNote {
            text: qsTr("Velumora одразу перейде на вибрану мову, не перериваючи ні радіо, ні запису.")
        }
    }

    SettingsSection {
        title: qsTr("Трей")
        SettingsSwitch {
            objectName: "keepRunningInTray"
            text: qsTr("Лишатися в треї, коли вікно закрите")
            // Without a tray there is nowhere to stay: shown off, and the note says why.
            enabled: ShellSettings.trayAvailable
            checked: ShellSettings.trayAvailable && ShellSettings.keepRunningInTray
            onToggled: (on) => ShellSettings.keepRunningInTray = on
        }
        SettingsNote {
            objectName: "closeNote"
            text: ShellSettings.closeNote
        }
    }

    NotificationSettings {
        model: root.model
    }
}
