pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A titled group of rows (a day of the history, the running recordings, the schedule): the title
// as given, then the rows under it (a row centres itself with anchors.horizontalCenter).
Column {
    id: root

    property string title
    default property alias rows: rowColumn.data

    spacing: 6

    Label {
        objectName: "sectionTitle"
        bottomPadding: 4
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Typography.title3
        font.weight: Font.DemiBold
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
    Column {
        id: rowColumn
        width: root.width
        spacing: 2
    }
}
