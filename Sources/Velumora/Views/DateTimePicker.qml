// MonthGrid hands its delegates their day through the context (required properties it cannot
// set), which qmllint cannot see; a wrong name still fails the views' tests.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A start as a day of a month's calendar (the week as the program's locale starts it, months
// stepped with the arrows) and a time of day in hours and minutes; the calendar only when a date is asked for.
// It shows what it is given and tells what is picked.
ColumnLayout {
    id: root

    property bool showsDate: true
    property int year: 2000
    property int month: 1 // 1 … 12
    property int day: 1
    property int hour
    property int minute
    property var calendarLocale: Qt.locale()
    // The month on show, apart from the chosen day's.
    property int shownYear: year
    property int shownMonth: month

    signal dateChosen(int year, int month, int day)
    signal timeChosen(int hour, int minute)

    spacing: 6

    RowLayout {
        visible: root.showsDate
        Layout.fillWidth: true
        AppToolButton {
            objectName: "previousMonth"
            text: "‹"
            Accessible.name: qsTr("Попередній місяць")
            onClicked: {
                root.shownMonth = root.shownMonth === 1 ? 12 : root.shownMonth - 1
                if (root.shownMonth === 12)
                    root.shownYear -= 1
            }
        }
        Label {
            objectName: "shownMonth"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.calendarLocale.standaloneMonthName(root.shownMonth - 1, Locale.LongFormat) + " " + root.shownYear
            textFormat: Text.PlainText
            font: Typography.headlineFont
            color: Theme.primary
        }
        AppToolButton {
            objectName: "nextMonth"
            text: "›"
            Accessible.name: qsTr("Наступний місяць")
            onClicked: {
                root.shownMonth = root.shownMonth === 12 ? 1 : root.shownMonth + 1
                if (root.shownMonth === 1)
                    root.shownYear += 1
            }
        }
    }
    DayOfWeekRow {
        objectName: "weekdayNames"
        visible: root.showsDate
        Layout.fillWidth: true
        font: Typography.captionFont
    }
    MonthGrid {
        id: grid
        objectName: "monthGrid"
        visible: root.showsDate
        Layout.fillWidth: true
        year: root.shownYear
        month: Math.max(0, Math.min(11, root.shownMonth - 1))
        delegate: AbstractButton {
            id: cell
            readonly property int day: model.day
            readonly property int month: model.month
            readonly property int year: model.year
            readonly property bool today: model.today
            readonly property bool chosen: cell.year === root.year && cell.month + 1 === root.month && cell.day === root.day
            objectName: "day-" + cell.year + "-" + (cell.month + 1) + "-" + cell.day
            implicitHeight: 24
            opacity: cell.month === grid.month ? 1 : 0.35
            Accessible.role: Accessible.Button
            Accessible.name: cell.day
            Accessible.onPressAction: clicked()
            background: Rectangle {
                radius: 6
                color: cell.chosen ? Theme.accent : "transparent"
                border.width: cell.today && !cell.chosen ? 1 : 0
                border.color: Theme.accent
            }
            contentItem: Label {
                text: cell.day
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Typography.calloutFont
                color: cell.chosen ? Theme.onAccent : Theme.primary
            }
            onClicked: root.dateChosen(cell.year, cell.month + 1, cell.day)
        }
    }
    RowLayout {
        spacing: 4
        SpinBox {
            objectName: "startHour"
            from: 0
            to: 23
            value: root.hour
            editable: true
            Accessible.name: qsTr("Година")
            textFromValue: (value) => (value < 10 ? "0" : "") + value
            onValueModified: root.timeChosen(value, root.minute)
        }
        Label {
            text: ":"
            font: Typography.bodyFont
            color: Theme.primary
        }
        SpinBox {
            objectName: "startMinute"
            from: 0
            to: 59
            value: root.minute
            editable: true
            Accessible.name: qsTr("Хвилина")
            textFromValue: (value) => (value < 10 ? "0" : "") + value
            onValueModified: root.timeChosen(root.hour, value)
        }
    }
}
