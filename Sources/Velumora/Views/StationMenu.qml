pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The context menu of one station, on sidebar rows and station cards: play; edit and delete
// one's own, else the favourite; file into a folder; the picture; the stream address and site.
Menu {
    id: menu

    required property AppModel model
    required property string stationID
    // A menu made for one showing destroys itself once closed.
    property bool disposable: false
    onClosed: if (disposable) destroy()

    StationMenuItems {
        id: items
        model: menu.model
        stationID: menu.stationID
    }

    // The folder submenu stands after the favourite item while the library has folders.
    readonly property int folderMenuIndex: 4
    readonly property bool showsFolders: items.offersFolders
    onShowsFoldersChanged: placeFolders()
    Component.onCompleted: placeFolders()
    function placeFolders() {
        const placed = menu.menuAt(menu.folderMenuIndex) === folderMenu
        if (menu.showsFolders && !placed)
            menu.insertMenu(menu.folderMenuIndex, folderMenu)
        else if (!menu.showsFolders && placed)
            menu.takeMenu(menu.folderMenuIndex)
    }

    // A hidden item takes no room and no focus: the keys pass over it.
    component Shown: AppMenuItem {
        height: visible ? implicitHeight : 0
        enabled: visible
    }

    Shown {
        objectName: "playItem"
        text: qsTr("Слухати")
        onTriggered: items.play()
    }
    Shown {
        objectName: "editItem"
        visible: items.isOwn
        text: qsTr("Редагувати…")
        onTriggered: items.edit()
    }
    Shown {
        objectName: "deleteItem"
        visible: items.isOwn
        text: qsTr("Видалити станцію…")
        onTriggered: items.remove()
    }
    Shown {
        objectName: "favoriteItem"
        visible: !items.isOwn
        text: items.favoriteTitle
        onTriggered: items.toggleFavorite()
    }
    MenuSeparator {}
    Shown {
        objectName: "chooseArtworkItem"
        text: qsTr("Вибрати обкладинку…")
        onTriggered: items.chooseArtwork()
    }
    Shown {
        objectName: "removeArtworkItem"
        visible: items.hasArtwork
        text: qsTr("Прибрати обкладинку")
        onTriggered: items.removeArtwork()
    }
    MenuSeparator {}
    Shown {
        objectName: "copyStreamItem"
        visible: items.canCopyStream
        text: qsTr("Скопіювати адресу потоку")
        onTriggered: items.copyStreamAddress()
    }
    Shown {
        objectName: "homepageItem"
        visible: items.hasHomepage
        text: qsTr("Відкрити сайт станції")
        onTriggered: items.openHomepage()
    }

    // Held here, placed by placeFolders().
    property Menu folderMenu: Menu {
        objectName: "folderMenu"
        title: items.folderMenuTitle

        AppMenuItem {
            objectName: "topLevelItem"
            visible: items.inLibrary
            height: visible ? implicitHeight : 0
            text: qsTr("Без теки")
            onTriggered: items.fileInto("")
        }
        MenuSeparator {
            visible: items.inLibrary
            height: visible ? implicitHeight : 0
        }
        Instantiator {
            model: items.folders
            delegate: AppMenuItem {
                required property var modelData
                objectName: "folderItem-" + modelData.id
                text: modelData.title
                onTriggered: items.fileInto(modelData.id)
            }
            onObjectAdded: (index, object) => menu.folderMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => menu.folderMenu.removeItem(object)
        }
    }
}
