// Qt 6.4's list headers refuse components bound to their file (pragma ComponentBehavior: Bound),
// and without it qmllint cannot see the ids those components read; a wrong name still fails the
// views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// "Записи": what records now, the schedule, and the finished files by day with the newest first;
// from its header the recordings folder opens and a new scheduled recording starts in the
// schedule editor. Coming into view, it forgets the files that are gone from their folder.
Item {
    id: root

    required property AppModel model
    readonly property string title: qsTr("Записи")
    readonly property alias files: filesModel
    readonly property alias active: activeModel
    readonly property alias scheduled: scheduleModel
    readonly property real contentWidth: Math.max(0, width - 56)

    RecordingsModel {
        id: filesModel
        model: root.model
    }
    ActiveRecordingsModel {
        id: activeModel
        model: root.model
    }
    ScheduleRowsModel {
        id: scheduleModel
        model: root.model
    }
    Component.onCompleted: filesModel.forgetMissing()

    ListView {
        id: list
        objectName: "recordingsList"
        anchors.fill: parent
        leftMargin: 28
        rightMargin: 28
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: filesModel
        spacing: 2
        currentIndex: -1
        keyNavigationEnabled: false

        // The header in view until the user scrolls: a list keeps its first row in place while the
        // header above it settles its height, which would push the header's top out of view.
        property bool keepsTop: true
        onMovementStarted: keepsTop = false
        onOriginYChanged: if (keepsTop) toTop.restart()
        onHeightChanged: if (keepsTop) toTop.restart()
        Accessible.role: Accessible.List
        Accessible.name: root.title

        header: Column {
            width: root.contentWidth
            spacing: 24
            bottomPadding: filesModel.count > 0 ? 24 : 0

            Item {
                width: parent.width
                height: Math.max(header.implicitHeight, tools.height)
                ScreenHeader {
                    id: header
                    anchors.left: parent.left
                    anchors.right: tools.left
                    anchors.rightMargin: 12
                    anchors.bottom: parent.bottom
                    title: root.title
                    subtitle: filesModel.subtitle
                }
                Row {
                    id: tools
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8
                    AppButton {
                        objectName: "openFolderButton"
                        text: qsTr("Відкрити теку")
                        icon.source: "image://symbol/folder?color=" + String(Theme.primary).substring(1)
                        icon.width: 14
                        icon.height: 14
                        Accessible.name: text
                        onClicked: filesModel.openFolder()
                    }
                    AppButton {
                        objectName: "newScheduleButton"
                        text: qsTr("Запис за розкладом…")
                        icon.source: "image://symbol/calendar.badge.plus?color=" + String(Theme.primary).substring(1)
                        icon.width: 14
                        icon.height: 14
                        Accessible.name: text
                        onClicked: filesModel.newSchedule()
                    }
                }
            }

            RecordingSection {
                objectName: "activeSection"
                width: parent.width
                visible: activeModel.count > 0
                title: qsTr("Записується зараз")
                Repeater {
                    model: activeModel
                    delegate: ActiveRecordingRow {
                        width: root.contentWidth
                        rows: activeModel
                        onStopRequested: activeModel.stop(key)
                    }
                }
            }

            RecordingSection {
                objectName: "scheduleSection"
                width: parent.width
                visible: scheduleModel.count > 0
                title: qsTr("Розклад")
                Repeater {
                    model: scheduleModel
                    delegate: ScheduleRow {
                        id: scheduleRow
                        width: root.contentWidth
                        onEditRequested: scheduleModel.edit(entryID)
                        onEnabledToggled: on => scheduleModel.setEnabled(entryID, on)
                        onMenuRequested: at => {
                            scheduleMenu.entryID = entryID
                            scheduleMenu.popup(scheduleRow, at)
                        }
                    }
                }
            }

            EmptyNotice {
                objectName: "recordingsEmpty"
                width: parent.width
                visible: filesModel.count === 0
                // Hidden, it is not read either while recordings are listed.
                Accessible.ignored: !visible
                symbol: "waveform.circle"
                title: qsTr("Записів ще немає")
                description: qsTr("Натисніть кнопку запису в плеєрі (Shift+Ctrl+R), щоб записувати ефір. «Зберегти цю пісню» (Ctrl+S) збереже трек, що грає, від самого початку.")
            }
        }

        section.property: "dayTitle"
        section.criteria: ViewSection.FullString
        section.delegate: Item {
            id: dayTitle
            required property string section
            width: root.contentWidth
            height: 34
            Label {
                objectName: "recordingsDay-" + dayTitle.section
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: dayTitle.section
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: Typography.title3
                font.weight: Font.DemiBold
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        delegate: RecordingRow {
            id: fileRow
            width: root.contentWidth
            onOpenRequested: filesModel.open(recordingID)
            onRevealRequested: filesModel.reveal(recordingID)
            onMenuRequested: at => {
                fileMenu.recordingID = recordingID
                fileMenu.popup(fileRow, at)
            }
        }
    }

    // On the next turn, once the list has laid out what changed.
    Timer {
        id: toTop
        interval: 0
        onTriggered: {
            if (!list.keepsTop)
                return
            list.forceLayout()
            list.contentY = list.originY - list.topMargin
        }
    }

    Menu {
        id: fileMenu
        objectName: "recordingMenu"
        property string recordingID
        AppMenuItem {
            objectName: "openRecordingItem"
            text: qsTr("Відкрити")
            onTriggered: filesModel.open(fileMenu.recordingID)
        }
        AppMenuItem {
            objectName: "revealRecordingItem"
            text: qsTr("Показати в теці")
            onTriggered: filesModel.reveal(fileMenu.recordingID)
        }
        MenuSeparator {}
        AppMenuItem {
            objectName: "trashRecordingItem"
            text: qsTr("Перемістити в Кошик")
            onTriggered: filesModel.moveToTrash(fileMenu.recordingID)
        }
    }

    Menu {
        id: scheduleMenu
        objectName: "scheduleMenu"
        property string entryID
        AppMenuItem {
            objectName: "editScheduleItem"
            text: qsTr("Редагувати…")
            onTriggered: scheduleModel.edit(scheduleMenu.entryID)
        }
        AppMenuItem {
            objectName: "removeScheduleItem"
            text: qsTr("Видалити")
            onTriggered: scheduleModel.remove(scheduleMenu.entryID)
        }
    }
}
