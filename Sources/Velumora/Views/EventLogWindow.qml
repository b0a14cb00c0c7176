pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The event-log window: the model's log, problem lines in red, following the newest line while
// the list is at its end; the connected stream's facts, copy-all and clear below.
Window {
    id: root

    required property AppModel model

    title: qsTr("Журнал подій")
    width: 720
    height: 440
    minimumWidth: 480
    minimumHeight: 260
    color: Theme.page
    // The controls (buttons, menus, fields) in the application's palette of the moment, light or dark.
    WindowPalette { window: root }

    EventLogModel { id: log; model: root.model }
    Shortcut {
        sequences: ["Esc"]
        onActivated: root.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "logPlaceholder"
                visible: log.count === 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 8
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "list.bullet.rectangle"
                    size: 40
                    color: Theme.secondary
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Журнал порожній")
                    font.pixelSize: Typography.title2
                    font.weight: Font.Bold
                    color: Theme.primary
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Тут з’являться підключення, переадресації, формати потоків, зміни треків і помилки.")
                    font: Typography.bodyFont
                    color: Theme.secondary
                }
            }

            ListView {
                id: list
                objectName: "logList"
                visible: log.count > 0
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                spacing: 3
                model: log
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    id: bar
                    onPressedChanged: if (!pressed) list.followIfAtEnd()
                }

                // Whether a new line scrolls the list: true until the user scrolls up, again
                // once they scroll back to the end.
                property bool following: true

                function followIfAtEnd() {
                    following = atYEnd
                }
                // Runs a moment after the line arrived: by then the listener may have scrolled up.
                function followNewest() {
                    if (following)
                        showNewest(true)
                }
                function showNewest(animated: bool) {
                    if (count === 0)
                        return
                    forceLayout()
                    const target = Math.max(originY, originY + contentHeight - height)
                    if (animated && !Theme.reduceMotion) {
                        scroll.to = target
                        scroll.restart()
                    } else {
                        scroll.stop()
                        contentY = target
                    }
                }

                onMovementEnded: followIfAtEnd()
                onVisibleChanged: if (visible) { following = true; showNewest(false) }
                // A window made hidden lays its list out at no height first: scrolled "to the end"
                // then, its rows were never drawn once it got its size.
                onHeightChanged: if (following) showNewest(false)
                onCountChanged: if (following) followLater.restart()
                Component.onCompleted: showNewest(false)

                // Once the new rows are laid out; several in one turn follow once.
                Timer {
                    id: followLater
                    interval: 0
                    onTriggered: list.followNewest()
                }
                NumberAnimation {
                    id: scroll
                    target: list
                    property: "contentY"
                    duration: 150
                    easing.type: Easing.OutQuad
                }

                delegate: TextEdit {
                    required text
                    required property bool problem
                    width: ListView.view.width
                    readOnly: true
                    selectByMouse: true
                    // A reader reads the line as it says it.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Typography.monospaceCalloutFont
                    color: problem ? Theme.red : Theme.primary
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.onAccent
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 10

            Label {
                objectName: "streamSummary"
                visible: log.streamSummary.length > 0
                Accessible.ignored: !visible
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: log.streamSummary
                textFormat: Text.PlainText
                font: Typography.captionFont
                color: Theme.secondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Item {
                visible: log.streamSummary.length === 0
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            AppButton {
                objectName: "copyAllButton"
                text: qsTr("Скопіювати все")
                enabled: log.count > 0
                onClicked: log.copyAll()
            }
            AppButton {
                objectName: "clearButton"
                text: qsTr("Очистити")
                enabled: log.count > 0
                onClicked: root.model.eventLog.logLines = []
            }
        }
    }
}
