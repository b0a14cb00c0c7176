// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// The sidebar: the five places, the catalog rows and the library section, in one list that makes
// only the library rows on screen.
LibrarySidebarSection {
    id: root

    margin: 8
    // Only the height it is given: a height fitted to every row, even for a moment while the
    // window takes its size, would make every row.
    implicitHeight: 0

    leading: Column {
        spacing: 1
        Repeater {
            model: SidebarModel { id: places; model: root.model }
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
                        onClicked: places.activate(entry.index)
                    }
                }
            }
        }
    }
}
