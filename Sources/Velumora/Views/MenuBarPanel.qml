pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The panel that the tray icon opens. The program hands it the model, places and shows it; it
// closes when it loses the focus.
ApplicationWindow {
    id: window
    required property AppModel model

    title: "Velumora"
    width: 340
    height: 440
    visible: false
    flags: Qt.Tool | Qt.FramelessWindowHint

    onActiveChanged: if (!active) window.hide()

    PlaceholderScreen {
        objectName: "panelPlaceholder"
        anchors.fill: parent
        title: qsTr("Зараз грає")
    }
}
