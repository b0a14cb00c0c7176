import QtQuick
import Velumora

// Stand-in for the favourites page.
PlaceholderScreen {
    required property AppModel model
    title: qsTr("Улюблені")
}
