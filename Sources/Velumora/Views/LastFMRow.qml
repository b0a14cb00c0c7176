pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The Last.fm row: one face for where the connection stands, with the one step that fits it.
ColumnLayout {
    id: root

    required property AppModel model

    Layout.fillWidth: true
    spacing: 10

    LastFMRowModel {
        id: lastfm
        model: root.model
    }
    readonly property int face: lastfm.face

    SettingsNote {
        objectName: "lastfmUnavailable"
        visible: root.face === LastFMRowModel.Unavailable
        text: qsTr("У цій збірці Velumora немає ключа Last.fm, тож скроблінг вимкнено.")
    }

    RowLayout {
        objectName: "lastfmConnectRow"
        Layout.fillWidth: true
        visible: root.face === LastFMRowModel.Disconnected || root.face === LastFMRowModel.Failed
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: qsTr("Скроблінг на Last.fm")
                textFormat: Text.PlainText
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Прослухані треки з’являтимуться у вашій історії на Last.fm.")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: Typography.caption
                color: Theme.secondary
            }
        }
        AppButton {
            objectName: "lastfmConnect"
            text: qsTr("Підключити…")
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: lastfm.connect()
        }
    }
    Label {
        objectName: "lastfmFailure"
        Layout.fillWidth: true
        visible: root.face === LastFMRowModel.Failed
        text: lastfm.failure
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: Typography.caption
        color: Theme.orange
    }

    RowLayout {
        objectName: "lastfmWaitingRow"
        Layout.fillWidth: true
        visible: root.face === LastFMRowModel.Connecting
        BusyIndicator {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            running: parent.visible && !Theme.reduceMotion
            Accessible.ignored: true
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Дозвольте доступ на сторінці Last.fm у браузері…")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.primary
        }
        AppButton {
            objectName: "lastfmCancel"
            text: qsTr("Скасувати")
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: lastfm.cancelConnect()
        }
    }

    RowLayout {
        objectName: "lastfmAccountRow"
        Layout.fillWidth: true
        visible: root.face === LastFMRowModel.Connected
        SymbolIcon {
            name: "checkmark.circle.fill"
            color: Theme.green
            size: Typography.body + 2
        }
        Label {
            objectName: "lastfmAccount"
            Layout.fillWidth: true
            text: qsTr("Підключено як %1").arg(lastfm.userName)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.primary
        }
        AppButton {
            objectName: "lastfmDisconnect"
            text: qsTr("Відключити")
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: lastfm.disconnect()
        }
    }
    SettingsSwitch {
        objectName: "lastfmScrobbling"
        visible: root.face === LastFMRowModel.Connected
        text: qsTr("Надсилати треки на Last.fm")
        checked: lastfm.isScrobbling
        onToggled: (on) => lastfm.isScrobbling = on
    }
    SettingsNote {
        objectName: "lastfmWaiting"
        visible: root.face === LastFMRowModel.Connected && lastfm.waitingCount > 0
        text: qsTr("Чекають на надсилання: %1").arg(lastfm.waitingCount)
    }
    SettingsNote {
        visible: root.face === LastFMRowModel.Connected
        text: qsTr("Трек потрапляє на Last.fm, коли ви прослухали його половину або 4 хвилини.")
    }
}
