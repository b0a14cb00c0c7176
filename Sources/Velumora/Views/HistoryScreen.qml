// Qt 6.4's list headers refuse components bound to their file (pragma ComponentBehavior: Bound),
// and without it qmllint cannot see the ids those components read; a wrong name still fails the
// views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// "Історія": every track heard, by day with the newest first, narrowed by a search over title,
// artist, station and album, with a button that empties it after asking. The list is built
// lazily, rows only for the entries in view; the links' menu is one for all rows.
Item {
    id: root

    required property AppModel model
    // The screen's title, as the main window names what it shows.
    readonly property string title: qsTr("Історія")
    readonly property alias historyRows: historyRowsModel
    readonly property real contentWidth: Math.max(0, width - 56)

    HistoryModel {
        id: historyRowsModel
        model: root.model
        // A new search starts at the top, the header in view.
        onFilterChanged: {
            list.keepsTop = true
            toTop.restart()
        }
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.fill: parent
        leftMargin: 28
        rightMargin: 28
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: historyRowsModel
        spacing: 2
        // No current row: a current row would take the focus from the search field in the header
        // whenever the rows change.
        currentIndex: -1
        keyNavigationEnabled: false

        // The header in view until the user scrolls: a list keeps its first row in place while the
        // header above it settles its height, which would push the header's top out of view.
        property bool keepsTop: true
        onMovementStarted: keepsTop = false
        onOriginYChanged: if (keepsTop) toTop.restart()
        onHeightChanged: if (keepsTop) toTop.restart()
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Історія")

        header: Column {
            width: root.contentWidth
            spacing: 24
            bottomPadding: historyRowsModel.count > 0 ? 24 : 0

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
                    subtitle: historyRowsModel.subtitle
                }
                Row {
                    id: tools
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8
                    TextField {
                        id: search
                        objectName: "historySearch"
                        width: 200
                        anchors.verticalCenter: parent.verticalCenter
                        placeholderText: qsTr("Шукати в історії")
                        Accessible.name: qsTr("Шукати в історії")
                        font: Typography.bodyFont
                        onTextChanged: historyRowsModel.filter = text
                        Keys.onEscapePressed: text = ""
                    }
                    AppButton {
                        objectName: "clearHistoryButton"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: historyRowsModel.total > 0
                        text: qsTr("Очистити…")
                        icon.source: "image://symbol/trash?color=" + String(Theme.primary).substring(1)
                        icon.width: 14
                        icon.height: 14
                        Accessible.name: text
                        onClicked: clearDialog.open()
                    }
                }
            }

            EmptyNotice {
                objectName: "historyEmpty"
                width: parent.width
                visible: historyRowsModel.total === 0
                symbol: "clock.arrow.circlepath"
                title: qsTr("Історія поки порожня")
                description: qsTr("Тут з’являться пісні, що звучали в ефірі, з посиланнями на Apple Music, Spotify і YouTube.")
            }
            EmptyNotice {
                objectName: "historyNoMatch"
                width: parent.width
                visible: historyRowsModel.total > 0 && historyRowsModel.count === 0
                symbol: "magnifyingglass"
                title: qsTr("Немає результатів для «%1»").arg(search.text)
                description: qsTr("Перевірте написання або спробуйте інший запит.")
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
                id: dayTitleLabel
                objectName: "historyDay-" + dayTitle.section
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

        delegate: HistoryRow {
            width: root.contentWidth
            appModel: root.model
            playing: historyRowsModel.playing
            onOpenRequested: historyRowsModel.openAppleMusic(trackID)
            onLinksRequested: (origin, withRowItems, at) => {
                links.trackID = trackID
                links.canPlay = canPlay
                links.withRowItems = withRowItems
                links.popup(origin, at)
            }
        }

        footer: Item {
            width: root.contentWidth
            height: historyRowsModel.hiddenDays > 0 ? 48 : 0
            Label {
                objectName: "historyOlderDays"
                visible: historyRowsModel.hiddenDays > 0
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Показано 60 останніх днів. Давніші треки знайде пошук.")
                textFormat: Text.PlainText
                font: Typography.calloutFont
                color: Theme.secondary
            }
        }
    }

    // The keys moving onto a row, which the pane scrolls into view, let go of the top too.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            let up = root.Window.activeFocusItem
            while (up && up !== list && up !== list.headerItem)
                up = up.parent
            if (up === list)
                list.keepsTop = false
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

    TrackLinksMenu {
        id: links
        objectName: "trackLinksMenu"
        rows: historyRowsModel
    }

    ConfirmationDialog {
        id: clearDialog
        objectName: "clearHistoryDialog"
        title: qsTr("Очистити історію?")
        message: qsTr("Усі треки зникнуть зі списку. Статистика станцій лишиться.")
        confirmText: qsTr("Очистити")
        onConfirmed: historyRowsModel.clearAll()
    }
}
