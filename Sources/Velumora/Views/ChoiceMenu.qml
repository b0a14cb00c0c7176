pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A menu over a list of choices: its items and dividers in order, a picker's current choice
// checked; choosing an item hands its row back to the list.
Menu {
    id: root

    required property MenuChoices choices
    // A section title over the choices; none when empty.
    property string heading: ""

    // Wide enough for its longest title.
    width: {
        let widest = implicitWidth
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }

    // The items are made as the menu opens and go once it has closed: a menu item costs tens of
    // kilobytes, a window holds several of these menus, and most stay closed.
    readonly property ContentWhileOpen life: ContentWhileOpen {
        owner: root
        onMadeChanged: {
            if (made && root.heading.length > 0) {
                root.headingItem = headingTitle.createObject(null)
                root.insertItem(0, root.headingItem)
            } else if (!made && root.headingItem) {
                root.removeItem(root.headingItem)
                root.headingItem = null
            }
        }
    }
    // The section title's item, first in the menu while it is open, when it has a title.
    property Item headingItem: null

    // One row of the list.
    component ChoiceRow: QtObject {
        required property int index
        required property string title
        required property bool isSeparator
        required property bool enabled
        required property bool checkable
        required property bool checked
        required property string symbol
        // The menu's item for this row.
        property Item item: null
    }

    Instantiator {
        active: root.life.made
        model: root.choices
        delegate: ChoiceRow {}
        onObjectAdded: (index, row) => {
            row.item = row.isSeparator ? divider.createObject(null) : entry.createObject(null, {row: row})
            root.insertItem(index + (root.headingItem ? 1 : 0), row.item)
        }
        onObjectRemoved: (index, row) => root.removeItem(row.item)
    }
    Component {
        id: headingTitle
        AppMenuItem {
            objectName: "choiceHeading"
            enabled: false
            contentItem: Label {
                text: root.heading
                textFormat: Text.PlainText
                font.pixelSize: Typography.caption
                font.weight: Font.DemiBold
                color: Theme.secondary
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: root.heading
        }
    }
    Component {
        id: divider
        MenuSeparator {}
    }
    Component {
        id: entry
        AppMenuItem {
            id: item
            property ChoiceRow row
            objectName: "choice-" + row.index
            text: row.title
            enabled: row.enabled
            checkable: row.checkable
            checked: row.checked
            icon.source: row.symbol.length > 0 ? "image://symbol/" + row.symbol : ""
            onTriggered: {
                root.choices.choose(row.index)
                // The mark shows the model's choice, not the click.
                item.checked = Qt.binding(() => item.row.checked)
            }
        }
    }
}
