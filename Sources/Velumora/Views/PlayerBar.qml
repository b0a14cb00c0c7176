pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The floating strip at the bottom of the main window's detail pane: what is playing, the
// transport, the live spectrum, the volume, the sleep timer and the output, on a glass card at
// most 860 points wide. It keeps nothing of its own: every text follows the model, every click
// is one of the model's operations.
Item {
    id: root

    required property AppModel model
    // A spectrum meter of its own; by default the engine's, which the program hands to every view.
    // Without a meter the model's levels feed the spectrum.
    property var meter: null
    property var fallbackLevels: root.model.player.levels

    readonly property color tint: now.hasTint ? now.tint : Theme.accent

    implicitHeight: card.height + 18
    implicitWidth: 860 + 48
    // Narrower than this (a narrow window), the card keeps room for every control and both timers
    // by leaving the spectrum out (it only shows what the ears hear) and closing up its gaps.
    readonly property real roomyWidth: 740
    readonly property bool roomy: card.width >= roomyWidth

    NowPlayingModel { id: now; model: root.model }

    GlassCard {
        id: card
        objectName: "playerCard"
        radius: 10
        width: Math.min(860, root.width - 48)
        height: row.implicitHeight + 18
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 16
            anchors.topMargin: 9
            anchors.bottomMargin: 9
            spacing: root.roomy ? 14 : 8

            // 1. The picture.
            Item {
                Layout.preferredWidth: 46
                Layout.preferredHeight: 46
                TrackArtwork {
                    objectName: "playerArtwork"
                    visible: now.hasStation
                    model: root.model
                    station: now.station
                    size: 46
                }
                Rectangle {
                    objectName: "playerNoStation"
                    visible: !now.hasStation
                    anchors.fill: parent
                    radius: 10
                    color: Theme.quaternary
                    SymbolIcon { anchors.centerIn: parent; name: "radio"; size: Typography.body; color: Theme.secondary }
                }
            }

            // 2. The two text lines; a double click copies the title.
            Item {
                id: lines
                objectName: "playerLines"
                // As wide as there is room for, from 90 to 300 points.
                Layout.fillWidth: true
                Layout.minimumWidth: 90
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                implicitHeight: textColumn.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: first.text + ", " + second.text

                ColumnLayout {
                    id: textColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Label {
                        id: first
                        objectName: "primaryLine"
                        Layout.fillWidth: true
                        text: now.primaryLine
                        textFormat: Text.PlainText
                        font: Typography.headlineFont
                        color: Theme.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        id: second
                        objectName: "secondaryLine"
                        Layout.fillWidth: true
                        text: now.secondaryLine
                        textFormat: Text.PlainText
                        font: Typography.subheadlineFont
                        color: Theme.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                MouseArea {
                    id: linesArea
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onDoubleClicked: (mouse) => { if (mouse.button === Qt.LeftButton) root.model.copyTrack() }
                    onClicked: (mouse) => { if (mouse.button === Qt.RightButton && now.hasTrack) linesMenu.popup() }
                }
                ToolTip.visible: linesArea.containsMouse && now.hasTrack
                ToolTip.text: qsTr("Двічі клацніть, щоб скопіювати назву треку")
                ToolTip.delay: 600
                Menu {
                    id: linesMenu
                    AppMenuItem { text: qsTr("Скопіювати назву треку"); onTriggered: root.model.copyTrack() }
                }
            }

            Item { Layout.fillWidth: true }

            // 4. The transport.
            RowLayout {
                spacing: 6
                BarButton {
                    objectName: "favoriteButton"
                    symbol: now.isFavorite ? "star.fill" : "star"
                    tint: now.isFavorite ? "#ffcc00" : "transparent"
                    help: now.isFavorite ? qsTr("Прибрати з улюблених") : qsTr("Додати в улюблені")
                    enabled: now.hasStation
                    Accessible.role: Accessible.CheckBox
                    // Qt 6.4 gives a control its type's role again once accessibility is on.
                    Accessible.onRoleChanged: Accessible.role = Accessible.CheckBox
                    Accessible.checkable: true
                    Accessible.checked: now.isFavorite
                    // The library decides; what assistive technology reads follows it.
                    checked: now.isFavorite
                    Accessible.onToggleAction: clicked()
                    onClicked: now.toggleFavorite()
                }
                AbstractButton {
                    id: play
                    objectName: "playButton"
                    implicitWidth: 42
                    implicitHeight: 42
                    Accessible.role: Accessible.Button
                    Accessible.name: now.active ? qsTr("Пауза") : qsTr("Слухати")
                    Accessible.onPressAction: clicked()
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    ToolTip.delay: 600
                    hoverEnabled: true
                    onClicked: root.model.player.togglePlayPause()
                    background: Item {
                        // The tint's shadow, 3 points down.
                        Rectangle {
                            x: -2; y: 1; width: parent.width + 4; height: parent.height + 4
                            radius: 8
                            color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.2)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            gradient: Gradient {
                                GradientStop { position: 0; color: Qt.lighter(root.tint, 1.12) }
                                GradientStop { position: 1; color: root.tint }
                            }
                        }
                    }
                    contentItem: Item {
                        SymbolIcon {
                            objectName: "playSymbol"
                            anchors.centerIn: parent
                            name: now.active ? "pause.fill" : "play.fill"
                            size: 17
                            color: "white"
                        }
                    }
                }
                BarButton {
                    id: record
                    objectName: "recordButton"
                    symbol: now.isRecording ? "stop.circle.fill" : "record.circle"
                    tint: now.isRecording ? Theme.red : "transparent"
                    help: now.isRecording ? qsTr("Зупинити запис (Shift+Ctrl+R)") : qsTr("Записувати ефір (Shift+Ctrl+R)")
                    enabled: now.canRecord
                    onClicked: now.toggleRecording()
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: recordMenu.popup()
                    }
                    Menu {
                        id: recordMenu
                        AppMenuItem {
                            objectName: "saveSongItem"
                            text: qsTr("Зберегти цю пісню")
                            Accessible.role: Accessible.MenuItem
                            Accessible.name: text
                            enabled: now.canSaveSong
                            onTriggered: now.saveSong()
                        }
                    }
                }
                RecognizeButton {
                    id: recognize
                    objectName: "recognizeButton"
                    model: root.model
                    symbolSize: 15
                    // Clear of the bar's card.
                    popoverGap: 24
                    Connections {
                        target: recognize.popover
                        function onAboutToShow() { outputs.close() }
                    }
                }
                // The recording indicator: the recording's time, else the saving song. In a place of
                // its own as wide as the longest time, so that the buttons stay where they are
                // whether it shows or not.
                Item {
                    objectName: "recordingIndicator"
                    Layout.preferredWidth: Math.ceil(longestTime.advanceWidth)
                    Layout.preferredHeight: recordingTime.implicitHeight
                    TextMetrics {
                        id: longestTime
                        font: recordingTime.font
                        text: "0:00:00"
                    }
                    Label {
                        id: recordingTime
                        objectName: "recordingTime"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        Accessible.ignored: !visible
                        text: now.recordingTime
                        textFormat: Text.PlainText
                        font.pixelSize: Typography.caption
                        font.weight: Font.Medium
                        color: Theme.red
                        HoverHandler { id: timeHover }
                        HoverToolTip {
                            shown: timeHover.hovered && now.recordingFile.length > 0
                            text: now.recordingFile
                        }
                    }
                    SymbolIcon {
                        id: saving
                        objectName: "savingSong"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !recordingTime.visible && now.isSavingSong
                        name: "square.and.arrow.down.fill"
                        size: 12
                        color: Theme.red
                        // Motion only where it shows: not in a hidden, minimised or covered window.
                        WindowExposure {
                            id: savingExposure
                            window: saving.Window.window
                        }
                        SequentialAnimation on opacity {
                            objectName: "savingPulse"
                            running: saving.visible && !Theme.reduceMotion && savingExposure.shown
                            loops: Animation.Infinite
                            NumberAnimation { from: 1; to: 0.35; duration: 600 }
                            NumberAnimation { from: 0.35; to: 1; duration: 600 }
                        }
                        HoverHandler { id: savingHover }
                        ToolTip.visible: savingHover.hovered
                        ToolTip.text: qsTr("Пісня зберігається до кінця")
                    }
                }
            }

            Item { Layout.fillWidth: true }

            // 6. The spectrum, where the card has room for it.
            LiveLevels {
                id: levels
                objectName: "playerLevels"
                visible: root.roomy
                Layout.preferredWidth: 92
                Layout.preferredHeight: 24
                live: now.live
                fallbackLevels: root.fallbackLevels
                opacity: now.playing ? 1 : 0.35
                Binding on meter {
                    when: root.meter !== null && root.meter !== undefined
                    value: root.meter
                }
                SpectrumView {
                    objectName: "playerSpectrum"
                    anchors.fill: parent
                    source: levels
                    tint: root.tint
                }
            }

            // 7. The volume.
            RowLayout {
                spacing: 6
                Item {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    SymbolIcon { objectName: "volumeSymbol"; anchors.centerIn: parent; name: now.volumeSymbol; size: 12; color: Theme.secondary }
                }
                Slider {
                    objectName: "volumeSlider"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 56
                    Layout.preferredWidth: 92
                    Layout.maximumWidth: 92
                    from: 0
                    to: 1
                    value: now.volume
                    live: true
                    // The wheel over it sets the volume, and the page behind stays put.
                    wheelEnabled: true
                    Accessible.name: qsTr("Гучність")
                    onMoved: root.model.sound.volume = value
                }
            }

            // 8. The sleep timer and the output.
            RowLayout {
                spacing: 2
                SleepTimerButton { model: root.model; nowPlaying: now }
                BarButton {
                    id: output
                    objectName: "outputButton"
                    symbol: now.outputSymbol
                    help: qsTr("Куди виводити звук")
                    covered: outputs.visible
                    onClicked: outputs.open()
                    OutputPopover {
                        id: outputs
                        model: root.model
                        x: output.width - width
                        y: -height - 4
                        // One popover of the bar at a time.
                        onAboutToShow: recognize.popover.close()
                    }
                }
            }
        }
    }
}
