import QtQuick
import Velumora

// Stand-in for a folder's page.
PlaceholderScreen {
    required property AppModel model
    property var folderID
    title: qsTr("Тека")
}
