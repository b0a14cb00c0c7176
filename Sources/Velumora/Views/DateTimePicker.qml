// MonthGrid hands its delegates their day through the context (required properties it cannot
// set), which qmllint cannot see; a wrong name still fails the views' tests.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A start as a day of a month's calendar (the week as the program's locale starts it, months
// stepped with the arrows) and a time of day in hours and minutes; the calendar only when a date is asked for.
// It shows what it is given and tells what is picked. The days are one Tab stop, the day the keys
// stand on: the arrows move it (into the next or previous month too), Return or Space picks it.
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
    // The day of the month on show that the keys stand on; 0 for the chosen day, or the 1st.
    property int keyDay: 0
    readonly property int keysDay: keyDay > 0 ? keyDay : (shownYear === year && shownMonth === month ? day : 1)

    onShownMonthChanged: keyDay = 0
    onShownYearChanged: keyDay = 0

    // Moves the keys' day by that many days, showing its month, and gives it the focus.
    function stepKeys(days: int) {
        const target = new Date(root.shownYear, root.shownMonth - 1, root.keysDay + days)
        root.shownYear = target.getFullYear()
        root.shownMonth = target.getMonth() + 1
        root.keyDay = target.getDate()
        const cells = grid.contentItem.children
        for (let i = 0; i < cells.length; ++i) {
            if (cells[i].keysStand) {
                cells[i].forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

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
            id: nextMonthButton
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
    // The weekday names and the week's first day in the interface's language, not the system's.
    // (A Binding, because qmllint 6.4 knows no type for the controls' own locale property.)
    Binding { target: weekdayRow; property: "locale"; value: root.calendarLocale }
    Binding { target: grid; property: "locale"; value: root.calendarLocale }
    DayOfWeekRow {
        id: weekdayRow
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
        // The grid itself would be a nameless stop before its days.
        activeFocusOnTab: false
        delegate: AbstractButton {
            id: cell
            readonly property int day: model.day
            readonly property int month: model.month
            readonly property int year: model.year
            readonly property bool today: model.today
            readonly property bool chosen: cell.year === root.year && cell.month + 1 === root.month && cell.day === root.day
            readonly property bool keysStand: cell.month === grid.month && cell.day === root.keysDay
            objectName: "day-" + cell.year + "-" + (cell.month + 1) + "-" + cell.day
            implicitHeight: 24
            opacity: cell.month === grid.month ? 1 : 0.35
            focusPolicy: cell.keysStand ? Qt.StrongFocus : Qt.NoFocus
            activeFocusOnTab: cell.keysStand
            Accessible.role: Accessible.Button
            Accessible.name: model.date.toLocaleDateString(root.calendarLocale, "d MMMM yyyy")
            Accessible.selectable: true
            Accessible.selected: cell.chosen
            Accessible.onPressAction: clicked()
            Keys.onPressed: (event) => {
                const steps = {[Qt.Key_Left]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: -7, [Qt.Key_Down]: 7}
                if (event.key in steps && event.modifiers === Qt.NoModifier) {
                    root.stepKeys(steps[event.key])
                    event.accepted = true
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    cell.clicked()
                    event.accepted = true
                }
            }
            // The days are one stop: Tab goes on past the grid, and Shift+Tab back before it.
            Keys.onTabPressed: hourBox.forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextMonthButton.forceActiveFocus(Qt.BacktabFocusReason)
            // Return picks the day here rather than saving the sheet.
            Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            background: Rectangle {
                radius: 6
                color: cell.chosen ? Theme.accent : "transparent"
                border.width: cell.today && !cell.chosen ? 1 : 0
                border.color: Theme.accent
                FocusRing { shown: cell.visualFocus }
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
            id: hourBox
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
