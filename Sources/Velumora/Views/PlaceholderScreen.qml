pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A screen whose views are not built yet: its title, centred.
Item {
    id: root
    property string title

    Label {
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        opacity: 0.6
        font.pixelSize: 20
    }
}
