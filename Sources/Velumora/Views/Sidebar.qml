// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// The sidebar: the five places, the catalog rows and the library section.
ScrollView {
    id: root
    required property AppModel model
    ScrollBar.vertical.policy: ScrollBar.AlwaysOff
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    contentWidth: availableWidth

    Column {
        x: 8
        y: 8
        width: root.availableWidth - 16
        spacing: 1
        bottomPadding: 8

        Repeater {
            model: SidebarModel { id: rows; model: root.model }
            delegate: Loader {
                id: entry
                required property int index
                required property string title
                required property string symbol
                required property string flag
                required property bool isHeader
                required property bool selected
                width: parent ? parent.width : 0
                sourceComponent: isHeader ? header : row
                Component {
                    id: header
                    SidebarHeader { title: entry.title }
                }
                Component {
                    id: row
                    SidebarRow {
                        objectName: "sidebarRow-" + entry.index
                        title: entry.title
                        symbol: entry.symbol
                        flag: entry.flag
                        isSelected: entry.selected
                        onClicked: rows.activate(entry.index)
                    }
                }
            }
        }
        LibrarySidebarSection {
            width: parent.width
            model: root.model
        }
    }
}
