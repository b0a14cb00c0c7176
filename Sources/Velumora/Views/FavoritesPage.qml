pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// "Улюблені": the whole library, led by the catalog's featured stations it does not hold.
LibraryPage {
    folder: ""
}
