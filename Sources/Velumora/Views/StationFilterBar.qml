pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The row above a long station grid: country, genre and quality menus built from the grid's full
// list, and while a criterion is set, the reset link and how many stations are shown.
RowLayout {
    id: root

    required property StationGridModel grid

    spacing: 10

    FilterPicker {
        objectName: "countryPicker"
        visible: root.grid.showsCountryMenu
        label: qsTr("Країна")
        allText: qsTr("Усі країни")
        choices: root.grid.countryChoices
        value: root.grid.countryCode
        currentText: root.grid.countryLabel
        onChosen: (value) => root.grid.setCountryCode(value)
    }
    FilterPicker {
        objectName: "genrePicker"
        visible: root.grid.showsGenreMenu
        label: qsTr("Жанр")
        allText: qsTr("Усі жанри")
        choices: root.grid.genreChoices
        value: root.grid.genre
        currentText: root.grid.genreLabel
        onChosen: (value) => root.grid.setGenre(value)
    }
    FilterPicker {
        objectName: "qualityPicker"
        visible: root.grid.showsQualityMenu
        label: qsTr("Якість")
        allText: qsTr("Будь-яка якість")
        choices: root.grid.qualityChoices
        value: root.grid.minimumBitrate > 0 ? String(root.grid.minimumBitrate) : ""
        currentText: root.grid.qualityLabel
        onChosen: (value) => root.grid.setMinimumBitrate(value.length > 0 ? parseInt(value) : 0)
    }
    LinkButton {
        objectName: "resetFilters"
        visible: root.grid.hasCriteria
        text: qsTr("Скинути фільтри")
        onClicked: root.grid.resetFilters()
    }
    Item { Layout.fillWidth: true }
    Label {
        objectName: "shownCount"
        visible: root.grid.hasCriteria
        text: root.grid.shownText
        textFormat: Text.PlainText
        font.pixelSize: Typography.callout
        color: Theme.secondary
    }
}
