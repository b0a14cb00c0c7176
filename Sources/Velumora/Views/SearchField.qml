import QtQuick
import QtQuick.Controls
import Velumora

// The catalog search of the top strip, bound to the model's search text; Escape empties it.
Rectangle {
    id: root
    required property AppModel model
    readonly property alias input: field
    // Return, Enter or Down in the field: the keys move on into what it found.
    signal resultsWanted()

    function focusField() {
        field.forceActiveFocus()
    }

    implicitWidth: 280
    implicitHeight: 26
    radius: 6
    color: Qt.rgba(1, 1, 1, Theme.dark ? 0.07 : 0.7)
    border.width: 1
    border.color: field.activeFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6) : Theme.level(0.08)

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            color: Theme.secondary
            size: 13
        }
        TextField {
            id: field
            objectName: "searchInput"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 19 - (clear.visible ? clear.width + 6 : 0)
            text: root.model.navigation.searchText
            onTextEdited: root.model.navigation.searchText = text
            placeholderText: qsTr("Станції, жанри, країни")
            Accessible.name: qsTr("Пошук")
            font: Typography.calloutFont
            background: null
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            Keys.onEscapePressed: root.model.navigation.searchText = ""
            Keys.onReturnPressed: root.resultsWanted()
            Keys.onEnterPressed: root.resultsWanted()
            Keys.onDownPressed: root.resultsWanted()
        }
        AbstractButton {
            id: clear
            objectName: "clearSearch"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.model.navigation.searchText.length > 0
            implicitWidth: 14
            implicitHeight: 14
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Очистити")
            Accessible.onPressAction: clicked()
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Очистити")
            contentItem: SymbolIcon { name: "xmark.circle.fill"; color: Theme.tertiary; size: 13 }
            onClicked: root.model.navigation.searchText = ""
        }
    }
}
