import QtQuick
import QtQuick.Controls
import Velumora

// The strip above the sidebar and the detail pane: the search and two buttons at its end.
Item {
    id: root
    required property AppModel model
    required property MainViewModel view
    readonly property alias search: searchField

    implicitHeight: 40

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        SearchField {
            id: searchField
            objectName: "searchField"
            model: root.model
        }
        StripButton {
            objectName: "randomButton"
            symbol: "shuffle"
            help: qsTr("Випадкова станція")
            onClicked: root.view.playRandomStation()
        }
        StripButton {
            objectName: "openURLButton"
            symbol: "plus"
            help: qsTr("Відкрити URL (Ctrl+L)")
            onClicked: root.view.openURLSheet()
        }
    }
}
