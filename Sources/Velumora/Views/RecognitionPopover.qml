pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// What the recognize button's popover shows, first match wins: the model listening; no outcome
// yet (the retry button alone); the song found, with its cover, title, artist, links and copy
// button; recognition not set up or the token refused, with the field for a token and the link to
// where tokens are issued; a failure with the recognizer's message; nothing found; no sound yet.
ColumnLayout {
    id: root

    // 300 wide: the popover sets it.
    required property RecognitionModel recognition
    readonly property string shown: recognition.isRecognizing ? "listening" : recognition.resultCase

    spacing: 12

    // Listening.
    RowLayout {
        objectName: "listening"
        visible: root.shown === "listening"
        spacing: 10
        BusyIndicator {
            running: parent.visible
            implicitWidth: 24
            implicitHeight: 24
            Accessible.ignored: true
        }
        Label {
            text: qsTr("Слухаю…")
            font: Typography.bodyFont
        }
    }

    // Found.
    RowLayout {
        objectName: "foundSong"
        visible: root.shown === "found"
        spacing: 12
        Layout.fillWidth: true
        Item {
            implicitWidth: 64
            implicitHeight: 64
            Accessible.ignored: true
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.quaternary
                visible: !root.recognition.hasCover
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "music.note"
                    size: 26
                    color: Theme.secondary
                }
            }
            ArtworkPhoto {
                objectName: "foundCover"
                anchors.fill: parent
                visible: root.recognition.hasCover
                image: root.recognition.cover
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                objectName: "foundTitle"
                text: root.recognition.title
                textFormat: Text.PlainText
                font: Typography.headlineFont
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "foundArtist"
                visible: text.length > 0
                text: root.recognition.artist
                textFormat: Text.PlainText
                font: Typography.bodyFont
                color: Theme.secondary
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
    RowLayout {
        visible: root.shown === "found"
        spacing: 6
        AppButton {
            objectName: "appleMusicLink"
            text: "Apple Music"
            font: Typography.calloutFont
            Accessible.name: text
            onClicked: root.recognition.openAppleMusic()
        }
        AppButton {
            objectName: "spotifyLink"
            text: "Spotify"
            font: Typography.calloutFont
            Accessible.name: text
            onClicked: root.recognition.openSpotify()
        }
        AppButton {
            objectName: "youTubeLink"
            text: "YouTube"
            font: Typography.calloutFont
            Accessible.name: text
            onClicked: root.recognition.openYouTube()
        }
        BarButton {
            objectName: "copyFoundTitle"
            symbol: "doc.on.doc"
            symbolSize: 13
            implicitWidth: 26
            implicitHeight: 26
            help: qsTr("Скопіювати назву треку")
            onClicked: root.recognition.copyTitle()
        }
    }

    // Not set up, or the token refused.
    ColumnLayout {
        objectName: "notAllowed"
        visible: root.shown === "notAllowed"
        spacing: 4
        Layout.fillWidth: true
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            SymbolIcon { name: "exclamationmark.triangle"; size: 14; color: Theme.orange; Layout.alignment: Qt.AlignTop }
            Label {
                objectName: "notAllowedTitle"
                text: root.recognition.configured ? qsTr("Служба розпізнавання не прийняла ключ")
                                                  : qsTr("Розпізнавання не налаштоване")
                font: Typography.headlineFont
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            text: root.recognition.configured
                  ? qsTr("Введіть інший ключ доступу до служби розпізнавання. Решта програми працює як звичайно.")
                  : qsTr("Щоб дізнаватися, що грає, введіть власний ключ доступу до служби розпізнавання. Кілька секунд звуку станції надсилаються цій службі.")
            font: Typography.captionFont
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    // The token: entered, never shown.
    ColumnLayout {
        objectName: "tokenEntry"
        visible: root.recognition.asksForToken && (root.shown === "notAllowed" || root.shown === "none")
        spacing: 6
        Layout.fillWidth: true
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            TextField {
                id: tokenField
                objectName: "tokenField"
                echoMode: TextInput.Password
                placeholderText: qsTr("Ключ доступу")
                Accessible.name: qsTr("Ключ доступу до служби розпізнавання")
                Layout.fillWidth: true
                onAccepted: save.clicked()
            }
            AppButton {
                id: save
                objectName: "saveToken"
                text: qsTr("Зберегти")
                enabled: tokenField.text.trim().length > 0
                Accessible.name: text
                onClicked: {
                    if (root.recognition.submitToken(tokenField.text))
                        tokenField.clear()
                }
            }
        }
        Label {
            objectName: "tokenRejected"
            visible: root.recognition.tokenRejected
            text: qsTr("Це не схоже на ключ: лише латинські літери, цифри й знаки, без пропусків.")
            font: Typography.captionFont
            color: Theme.red
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "tokenPageLink"
            text: qsTr("Отримати ключ на сайті служби")
            font.family: Typography.family
            font.pixelSize: Typography.caption
            font.underline: linkHover.hovered
            color: Theme.accent
            Accessible.role: Accessible.Link
            Accessible.name: text
            Accessible.onPressAction: root.recognition.openTokenPage()
            HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: root.recognition.openTokenPage() }
        }
    }

    // Failed.
    ColumnLayout {
        objectName: "failed"
        visible: root.shown === "failed"
        spacing: 4
        Layout.fillWidth: true
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            SymbolIcon { name: "exclamationmark.triangle"; size: 14; color: Theme.orange; Layout.alignment: Qt.AlignTop }
            Label {
                text: qsTr("Служба розпізнавання зараз недоступна")
                font: Typography.headlineFont
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            objectName: "failureMessage"
            text: root.recognition.message
            textFormat: Text.PlainText
            font: Typography.captionFont
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    // Not found.
    RowLayout {
        objectName: "notFound"
        visible: root.shown === "notFound"
        spacing: 6
        Layout.fillWidth: true
        SymbolIcon { name: "questionmark.circle"; size: 14; color: Theme.secondary; Layout.alignment: Qt.AlignTop }
        Label {
            text: qsTr("Служба розпізнавання не впізнала цю пісню")
            font: Typography.headlineFont
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    // No sound.
    ColumnLayout {
        objectName: "noSound"
        visible: root.shown === "noSound"
        spacing: 4
        Layout.fillWidth: true
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            SymbolIcon { name: "speaker.slash"; size: 14; color: Theme.secondary; Layout.alignment: Qt.AlignTop }
            Label {
                text: qsTr("Станція ще не грає")
                font: Typography.headlineFont
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            text: qsTr("Для розпізнавання потрібно кілька секунд звуку. Спробуйте, коли станція заграє.")
            font: Typography.captionFont
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    AppButton {
        objectName: "retryRecognition"
        visible: root.shown === "none" || root.shown === "failed" || root.shown === "notFound" || root.shown === "noSound"
        text: qsTr("Спробувати ще")
        font: Typography.calloutFont
        enabled: root.recognition.active
        Accessible.name: text
        onClicked: root.recognition.retry()
    }
}
