pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The tray panel: a small remote control that opens under the tray icon and goes away when it
// loses focus. What plays with record, copy, recognition and play; volume, sleep timer and
// output; the first eight of my stations; open the window, settings, quit.
Window {
    id: root

    required property AppModel model

    // For the shell: the footer's requests.
    signal openMainWindowRequested()
    signal settingsRequested()
    signal quitRequested()
    // It went away by losing the focus.
    signal focusLost()

    // Opens the panel under the tray icon (its geometry on the screen; an empty rectangle when
    // the desktop does not tell, and the panel opens at the pointer).
    Connections {
        target: WindowRequests
        function onPanelRequested(icon: rect) { root.present(icon) }
    }

    function present(icon: rect) {
        // Only X11 lets a program place its windows.
        if (Qt.platform.pluginName === "xcb") {
            const place = TrayPanelPlacement.place(icon, Qt.size(width, height))
            x = place.x
            y = place.y
        }
        show()
        raise()
        requestActivate()
    }

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Never shown on the frameless panel, but what a screen reader calls it.
    title: qsTr("Velumora")
    width: 320
    height: panel.implicitHeight
    color: Theme.page
    // The controls (buttons, menus, fields) in the application's palette of the moment, light or dark.
    WindowPalette { window: root }
    onActiveChanged: {
        if (!active && visible) {
            hide()
            focusLost()
        }
    }

    // Escape puts the panel away, as a click outside it does (an open popover takes it first).
    Shortcut {
        sequences: ["Esc"]
        onActivated: root.hide()
    }

    NowPlayingModel { id: now; model: root.model }
    PanelStationsModel { id: stations; model: root.model }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.separator
        z: 1
    }

    ColumnLayout {
        id: panel
        width: root.width
        spacing: 0

        // 1. What plays.
        RowLayout {
            objectName: "panelNowPlaying"
            Layout.preferredWidth: root.width - 28
            Layout.maximumWidth: root.width - 28
            Layout.margins: 14
            spacing: 12

            Rectangle {
                visible: !now.hasStation
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                radius: 10
                color: Theme.quinary
                SymbolIcon { anchors.centerIn: parent; name: "radio"; size: 22; color: Theme.secondary }
            }
            Label {
                objectName: "panelPrompt"
                visible: !now.hasStation
                text: qsTr("Оберіть станцію нижче")
                font: Typography.bodyFont
                color: Theme.secondary
            }

            TrackArtwork {
                visible: now.hasStation
                model: root.model
                station: now.station
                size: 56
            }
            Item {
                id: panelText
                visible: now.hasStation
                Layout.fillWidth: true
                Layout.minimumWidth: 4
                implicitHeight: panelLines.implicitHeight
                ColumnLayout {
                    id: panelLines
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Label {
                        objectName: "panelTitle"
                        Accessible.ignored: !visible
                        Layout.fillWidth: true
                        text: now.panelTitle
                        textFormat: Text.PlainText
                        font: Typography.headlineFont
                        color: Theme.primary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "panelSubtitle"
                        Accessible.ignored: !visible
                        Layout.fillWidth: true
                        text: now.panelSubtitle
                        textFormat: Text.PlainText
                        font: Typography.subheadlineFont
                        color: Theme.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: if (now.hasTrack) textMenu.popup()
                }
                Menu {
                    id: textMenu
                    AppMenuItem { text: qsTr("Скопіювати назву треку"); onTriggered: root.model.copyTrack() }
                }
            }
            RecognizeButton {
                objectName: "panelRecognize"
                model: root.model
                visible: now.hasStation
                implicitWidth: 28
                implicitHeight: 28
                symbolSize: 14
                opensAbove: false
                // The panel's width less the popover's padding and margins.
                popoverWidth: root.width - 36
            }
            BarButton {
                objectName: "panelRecord"
                visible: now.hasStation
                implicitWidth: 28
                implicitHeight: 28
                symbol: now.isRecording ? "stop.circle.fill" : "record.circle"
                symbolSize: 15
                tint: now.isRecording ? Theme.red : Theme.secondary
                help: now.isRecording ? qsTr("Зупинити запис") : qsTr("Записувати ефір")
                enabled: now.canRecord
                onClicked: now.toggleRecording()
            }
            BarButton {
                objectName: "panelCopy"
                visible: now.hasStation && now.hasTrack
                implicitWidth: 28
                implicitHeight: 28
                symbol: now.trackJustCopied ? "checkmark" : "doc.on.doc"
                symbolSize: 13
                tint: Theme.secondary
                help: qsTr("Скопіювати назву треку")
                onClicked: root.model.copyTrack()
            }
            AbstractButton {
                objectName: "panelPlay"
                visible: now.hasStation
                implicitWidth: 36
                implicitHeight: 36
                Accessible.role: Accessible.Button
                Accessible.name: now.active ? qsTr("Пауза") : qsTr("Слухати")
                Accessible.onPressAction: clicked()
                onClicked: root.model.player.togglePlayPause()
                background: Rectangle {
                    radius: 6
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(now.tint, 1.12) }
                        GradientStop { position: 1; color: now.tint }
                    }
                }
                contentItem: Item {
                    SymbolIcon {
                        objectName: "panelPlaySymbol"
                        anchors.centerIn: parent
                        name: now.active ? "pause.fill" : "play.fill"
                        size: 15
                        color: "white"
                    }
                }
            }
        }

        // 2. Volume, sleep timer, output.
        RowLayout {
            Layout.preferredWidth: root.width - 32
            Layout.maximumWidth: root.width - 32
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            spacing: 8
            SymbolIcon { name: "speaker.fill"; size: 10; color: Theme.secondary }
            Slider {
                objectName: "panelVolume"
                Layout.fillWidth: true
                Layout.preferredWidth: 60
                from: 0
                to: 1
                value: now.volume
                Accessible.name: qsTr("Гучність")
                onMoved: root.model.sound.volume = value
            }
            SymbolIcon { name: "speaker.wave.3.fill"; size: 10; color: Theme.secondary }
            BarButton {
                id: sleep
                objectName: "panelSleep"
                implicitWidth: 22
                implicitHeight: 22
                symbol: now.sleepOn ? "moon.zzz.fill" : "moon.zzz"
                symbolSize: 12
                tint: now.sleepOn ? Theme.accent : Theme.secondary
                help: now.sleepSummary
                onClicked: sleepMenu.popup(sleep, 0, sleep.height)
                SleepTimerMenu { id: sleepMenu; objectName: "panelSleepMenu"; model: root.model; nowPlaying: now; heading: qsTr("Таймер сну") }
            }
            BarButton {
                id: output
                objectName: "panelOutput"
                implicitWidth: 22
                implicitHeight: 22
                symbol: "hifispeaker"
                symbolSize: 12
                tint: Theme.secondary
                help: qsTr("Куди виводити звук")
                onClicked: outputMenu.popup(output, 0, output.height)
                OutputMenu { id: outputMenu; nowPlaying: now }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.separator }

        // 4. My stations.
        Label {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 4
            text: qsTr("Мої станції")
            font.pixelSize: Typography.caption
            font.weight: Font.DemiBold
            color: Theme.secondary
        }
        ColumnLayout {
            objectName: "panelStations"
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.bottomMargin: 8
            spacing: 1
            Repeater {
                model: stations
                delegate: AbstractButton {
                    id: stationRow
                    required property string stationId
                    required property string name
                    required property var station
                    objectName: "panelStation-" + stationId
                    Layout.fillWidth: true
                    hoverEnabled: true
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 5
                    bottomPadding: 5
                    Accessible.role: Accessible.Button
                    Accessible.name: name
                    Accessible.onPressAction: stationRow.clicked()
                    onClicked: stations.play(stationRow.stationId)
                    background: Rectangle {
                        radius: 6
                        color: stationRow.hovered ? Theme.level(0.08) : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        StationArtwork { station: stationRow.station; size: 26 }
                        Label {
                            Layout.fillWidth: true
                            Accessible.ignored: true
                            text: stationRow.name
                            textFormat: Text.PlainText
                            font: Typography.bodyFont
                            color: Theme.primary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        NowPlayingBars {
                            objectName: "panelBars"
                            visible: now.stationId === stationRow.stationId
                            implicitHeight: 10
                            Layout.preferredHeight: 10
                            Layout.preferredWidth: 10
                            active: now.playing
                            live: now.live
                            color: Theme.accent
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.separator }

        // 7. The footer: its three buttons in one row while their texts fit, else "Вийти" on a
        // row of its own at the trailing edge; no text is ever cut.
        GridLayout {
            id: footer
            objectName: "panelFooter"
            readonly property real room: root.width - 12
            readonly property bool oneRow: openButton.implicitWidth + settingsButton.implicitWidth
                                           + quitButton.implicitWidth + 3 * columnSpacing <= room
            Layout.preferredWidth: room
            Layout.maximumWidth: room
            Layout.margins: 6
            columns: 4
            columnSpacing: 4
            rowSpacing: 0
            PanelFooterButton {
                id: openButton
                objectName: "panelOpen"
                Layout.row: 0
                Layout.column: 0
                title: qsTr("Відкрити Velumora")
                symbol: "macwindow"
                onClicked: { root.hide(); root.openMainWindowRequested() }
            }
            PanelFooterButton {
                id: settingsButton
                objectName: "panelSettings"
                Layout.row: 0
                Layout.column: 1
                title: qsTr("Налаштування…")
                symbol: "gearshape"
                onClicked: { root.hide(); root.settingsRequested() }
            }
            Item { Layout.row: 0; Layout.column: 2; Layout.fillWidth: true }
            PanelFooterButton {
                id: quitButton
                objectName: "panelQuit"
                Layout.row: footer.oneRow ? 0 : 1
                Layout.column: footer.oneRow ? 3 : 0
                Layout.columnSpan: footer.oneRow ? 1 : 4
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                title: qsTr("Вийти")
                symbol: "power"
                onClicked: root.quitRequested()
            }
        }
    }
}
