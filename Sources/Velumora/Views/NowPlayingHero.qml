pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The large card at the top of the home screen: the station on air (or played last), else the
// catalog's first featured station as a recommendation, in the station's two hues, with its
// status, name, what is on air, its buttons and, for the current station, the live spectrum.
Item {
    id: root

    required property AppModel model
    readonly property alias hero: heroState

    implicitHeight: heroState.shown ? row.implicitHeight + 48 : 0
    visible: heroState.shown

    HeroState {
        id: heroState
        model: root.model
    }

    // The shadow in the station's hue, under the card.
    Rectangle {
        x: 16; y: 8
        width: parent.width - 32
        height: parent.height
        radius: 14
        color: Theme.hsb(heroState.hue, 0.7, 0.85, 0.3 * 0.35)
    }
    // The card's face, with the light from the top-left corner.
    CardBackdrop {
        objectName: "heroBackdrop"
        anchors.fill: parent
        radius: 10
        lightReach: 420
        from: Theme.hsb(heroState.hue, 0.7, 0.62, 1)
        to: Theme.hsb(heroState.secondHue, 0.85, 0.3, 1)
        Behavior on from { ColorAnimation { duration: Theme.duration(300) } }
        Behavior on to { ColorAnimation { duration: Theme.duration(300) } }
    }

    RowLayout {
        id: row
        anchors { fill: parent; margins: 24 }
        spacing: 26

        Item {
            Layout.preferredWidth: 176
            Layout.preferredHeight: 176
            Rectangle {
                x: 0; y: 10; width: 176; height: 176; radius: 12
                color: Qt.rgba(0, 0, 0, 0.18)
            }
            TrackArtwork {
                model: root.model
                station: heroState.station
                size: 176
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10

            RowLayout {
                spacing: 7
                NowPlayingBars {
                    visible: heroState.current
                    height: 11
                    active: heroState.playing
                    color: "white"
                }
                Label {
                    objectName: "heroStatus"
                    text: heroState.status
                    textFormat: Text.PlainText
                    font.pixelSize: Typography.caption
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                    font.letterSpacing: 0.8
                    color: "white"
                    opacity: 0.8
                }
            }
            Label {
                objectName: "heroName"
                Layout.fillWidth: true
                text: heroState.name
                textFormat: Text.PlainText
                font.pixelSize: 36
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 22
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
            }
            Label {
                objectName: "heroSubtitle"
                Layout.fillWidth: true
                text: heroState.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Typography.title3
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: "white"
                opacity: 0.85
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    enabled: heroState.offersCopyMenu
                    onTapped: subtitleMenu.popup()
                }
                Menu {
                    id: subtitleMenu
                    AppMenuItem {
                        objectName: "heroCopyItem"
                        text: qsTr("Скопіювати назву треку")
                        onTriggered: heroState.copyTrack()
                    }
                }
            }

            Row {
                Layout.topMargin: 6
                spacing: 10

                AbstractButton {
                    id: play
                    objectName: "heroPlay"
                    height: 38
                    leftPadding: 18
                    rightPadding: 18
                    topPadding: 0
                    bottomPadding: 0
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: clicked()
                    Accessible.name: heroState.playTitle
                    onClicked: heroState.pressPlay()
                    background: Rectangle { radius: 6; color: "white" }
                    contentItem: Row {
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: heroState.playSymbol
                            size: 13
                            color: Theme.hsb(heroState.hue, 0.8, 0.35, 1)
                        }
                        Label {
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: heroState.playTitle
                            textFormat: Text.PlainText
                            font: Typography.headlineFont
                            color: Theme.hsb(heroState.hue, 0.8, 0.35, 1)
                        }
                    }
                }
                HeroIconButton {
                    objectName: "heroFavorite"
                    symbol: heroState.favoriteSymbol
                    help: heroState.favoriteHelp
                    onClicked: heroState.toggleFavorite()
                }
                HeroIconButton {
                    objectName: "heroRecord"
                    visible: heroState.showsRecord
                    symbol: heroState.recordSymbol
                    help: heroState.recordHelp
                    tint: heroState.recordRed ? Theme.red : "white"
                    enabled: heroState.recordEnabled
                    onClicked: heroState.toggleRecording()
                }
                HeroIconButton {
                    objectName: "heroSave"
                    visible: heroState.showsSave
                    symbol: heroState.saveSymbol
                    help: heroState.saveHelp
                    tint: heroState.saveRed ? Theme.red : "white"
                    enabled: heroState.saveEnabled
                    onClicked: heroState.saveSong()
                }
                HeroIconButton {
                    objectName: "heroCopy"
                    visible: heroState.showsCopy
                    symbol: heroState.copySymbol
                    help: heroState.copyHelp
                    onClicked: heroState.copyTrack()
                }
            }
        }

        LiveLevels {
            id: levels
            objectName: "heroSpectrum"
            visible: heroState.current
            Layout.preferredWidth: 230
            Layout.preferredHeight: 120
            Layout.rightMargin: 12
            live: heroState.playing
            fallbackLevels: root.model.player.levels
            opacity: heroState.spectrumOpacity
            Accessible.ignored: true
            SpectrumView {
                anchors.fill: parent
                source: levels
                tint: "white"
            }
        }
    }
}
