pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The main window. The program hands it the model and shows it.
ApplicationWindow {
    id: window
    required property AppModel model

    title: "Velumora"
    width: 1180
    height: 780
    visible: false

    PlaceholderScreen {
        objectName: "mainPlaceholder"
        anchors.fill: parent
        title: qsTr("Головна")
    }
}
