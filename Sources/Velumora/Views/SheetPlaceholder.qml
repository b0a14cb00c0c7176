pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A sheet whose views are not built yet: its title and a button that closes it.
Item {
    id: root
    property string title
    // The sheet asks to be closed.
    signal dismissed()

    implicitWidth: 520
    implicitHeight: 360

    PlaceholderScreen {
        anchors.fill: parent
        title: root.title
    }
    AppButton {
        objectName: "sheetDone"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        text: qsTr("Закрити")
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: root.dismissed()
    }
}
