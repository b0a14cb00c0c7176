import QtQuick
import QtQuick.Controls

// Qt's own button and menu item, which answer the accessible press action without doing anything.
Item {
    Button {
        text: "Слухати"
    }
    Menu {
        MenuItem {
            text: "Видалити"
        }
    }
}
