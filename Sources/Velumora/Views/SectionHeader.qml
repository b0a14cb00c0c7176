pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The title of a shelf or section, with the link "Усі" at its end when it has one.
RowLayout {
    id: root

    property string title
    property bool showsLink: true
    signal seeAll()

    Label {
        objectName: "sectionTitle"
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Typography.title2
        font.weight: Font.Bold
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
    Item { Layout.fillWidth: true }
    LinkButton {
        objectName: "seeAll"
        visible: root.showsLink
        text: qsTr("Усі")
        onClicked: root.seeAll()
    }
}
