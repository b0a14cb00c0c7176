pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The event log's window. The program hands it the model and shows it.
ApplicationWindow {
    id: window
    required property AppModel model

    title: qsTr("Журнал подій")
    width: 720
    height: 440
    visible: false

    PlaceholderScreen {
        objectName: "logPlaceholder"
        anchors.fill: parent
        title: qsTr("Журнал подій")
    }
}
