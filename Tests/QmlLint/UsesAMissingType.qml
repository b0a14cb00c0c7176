import QtQuick
import Velumora

// A type that no module declares.
Item {
    StarButton {}
}
