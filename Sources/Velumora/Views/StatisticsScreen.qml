pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// "Статистика": how long the radio was heard in the chosen period (week, month, year, all time):
// three totals, a chart per day or month, the eight stations heard longest and the eight artists
// played most, and a command that resets the listening time after asking. Appearing credits the
// time heard so far, without writing the file.
Item {
    id: root

    required property AppModel model
    // The screen's title, as the main window names what it shows.
    readonly property string title: qsTr("Статистика")
    readonly property alias statistics: stats

    StatisticsModel {
        id: stats
        model: root.model
    }
    Component.onCompleted: stats.appear()

    Flickable {
        id: page
        objectName: "statisticsPage"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.height + 12 + 120
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 28
            y: 12
            width: page.width - 56
            spacing: 24

            Item {
                width: parent.width
                height: Math.max(header.implicitHeight, picker.height)
                ScreenHeader {
                    id: header
                    anchors.left: parent.left
                    anchors.right: picker.left
                    anchors.rightMargin: 12
                    anchors.bottom: parent.bottom
                    title: root.title
                    subtitle: stats.subtitle
                }
                TabBar {
                    id: picker
                    objectName: "periodPicker"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 320
                    currentIndex: stats.period
                    Accessible.name: qsTr("Період")
                    Repeater {
                        model: stats.periodTitles
                        AppTabButton {
                            required property string modelData
                            required property int index
                            objectName: "period-" + index
                            text: modelData
                            Accessible.name: modelData
                            onClicked: stats.period = index
                        }
                    }
                }
            }

            EmptyNotice {
                objectName: "statisticsEmpty"
                width: parent.width
                visible: stats.isEmpty
                symbol: "chart.bar"
                title: qsTr("Статистики ще немає")
                description: qsTr("Статистика з’явиться, щойно ви послухаєте радіо. Вона зберігається лише на цьому комп’ютері.")
            }

            Row {
                visible: !stats.isEmpty
                width: parent.width
                spacing: 12
                readonly property real cardWidth: (width - 24) / 3
                StatCard {
                    objectName: "totalCard"
                    width: parent.cardWidth
                    title: qsTr("Час слухання")
                    value: stats.total
                    symbol: "clock"
                }
                StatCard {
                    objectName: "stationsCard"
                    width: parent.cardWidth
                    title: qsTr("Станцій")
                    value: stats.stationCount
                    symbol: "dot.radiowaves.left.and.right"
                }
                StatCard {
                    objectName: "tracksCard"
                    width: parent.cardWidth
                    title: qsTr("Треків")
                    value: stats.trackCount
                    symbol: "music.note"
                }
            }

            StatPanel {
                objectName: "chartPanel"
                visible: !stats.isEmpty
                width: parent.width
                title: stats.chartTitle
                StatsChartItem {
                    objectName: "listeningChart"
                    width: parent.width
                    height: 180
                    source: stats
                    tint: Theme.accent
                    textColor: Theme.secondary
                    lineColor: Theme.quaternary
                    font: Typography.captionFont
                    Accessible.role: Accessible.Chart
                    Accessible.name: stats.chartTitle
                }
            }

            Row {
                visible: !stats.isEmpty
                width: parent.width
                spacing: 12
                StatPanel {
                    objectName: "stationsPanel"
                    width: (parent.width - 12) / 2
                    title: qsTr("Станції")
                    Column {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: stats.stations
                            StationStatRow {
                                width: parent.width
                                onPlayRequested: stationID => stats.playStation(stationID)
                            }
                        }
                    }
                }
                StatPanel {
                    objectName: "artistsPanel"
                    width: (parent.width - 12) / 2
                    title: qsTr("Виконавці")
                    Label {
                        width: parent.width
                        visible: stats.artists.count === 0
                        text: qsTr("Станції ще не передали назв треків")
                        textFormat: Text.PlainText
                        font: Typography.bodyFont
                        color: Theme.secondary
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        visible: stats.artists.count > 0
                        Repeater {
                            model: stats.artists
                            Item {
                                id: artist
                                required property int position
                                required property string name
                                required property string value
                                objectName: "artistRow-" + position
                                width: parent.width
                                height: artistName.implicitHeight
                                Accessible.role: Accessible.ListItem
                                Accessible.name: position + ". " + name + ", " + value
                                Label {
                                    id: rank
                                    width: 20
                                    horizontalAlignment: Text.AlignRight
                                    text: artist.position
                                    textFormat: Text.PlainText
                                    font.family: Typography.family
                                    font.pixelSize: Typography.body
                                    color: Theme.tertiary
                                }
                                Label {
                                    id: artistName
                                    anchors.left: rank.right
                                    anchors.leftMargin: 8
                                    anchors.right: plays.left
                                    anchors.rightMargin: 8
                                    text: artist.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Typography.bodyFont
                                    color: Theme.primary
                                }
                                Label {
                                    id: plays
                                    anchors.right: parent.right
                                    text: artist.value
                                    textFormat: Text.PlainText
                                    font.family: Typography.family
                                    font.pixelSize: Typography.body
                                    color: Theme.secondary
                                }
                            }
                        }
                    }
                }
            }

            Item {
                visible: !stats.isEmpty
                width: parent.width
                height: resetButton.implicitHeight
                AppButton {
                    id: resetButton
                    objectName: "resetStatisticsButton"
                    anchors.right: parent.right
                    flat: true
                    text: qsTr("Скинути статистику…")
                    Accessible.name: text
                    // A link's look: the accent's text, no frame.
                    contentItem: Label {
                        text: resetButton.text
                        textFormat: Text.PlainText
                        font: Typography.bodyFont
                        color: Theme.accent
                    }
                    background: null
                    onClicked: resetDialog.open()
                }
            }
        }
    }

    ConfirmationDialog {
        id: resetDialog
        objectName: "resetStatisticsDialog"
        title: qsTr("Скинути статистику?")
        message: qsTr("Час слухання за всі дні зникне. Історія треків лишиться.")
        confirmText: qsTr("Скинути")
        onConfirmed: stats.reset()
    }
}
