pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A titled box of the statistics page around any content, which goes below the title.
Rectangle {
    id: root

    property string title
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: Theme.level(0.04)

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12
        Label {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: Typography.title3
            font.weight: Font.DemiBold
            color: Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item {
            id: body
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
