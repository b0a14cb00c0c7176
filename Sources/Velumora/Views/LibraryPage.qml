// Qt 6.4's Loader and list headers refuse components bound to their file (pragma
// ComponentBehavior: Bound), and without it qmllint cannot see the ids those components read; a
// wrong name still fails the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The favourites page ("" as folder) or a folder's page: the header with the title, the number of
// stations and the buttons, then the sections of station cards, one for the page's own level and
// one per folder below it; an empty page shows what to do instead, and takes drops. The sections
// are a list that makes only those near the screen, and a section only the cards near it.
Item {
    id: page

    required property AppModel model
    // The folder's UUID text; "" for the favourites.
    property string folder

    readonly property bool isFavorites: folder.length === 0
    // The page's title, as the detail pane's other screens have one.
    readonly property string title: content.title

    function dropOnEmpty(text: string): bool {
        return pageActions.drop(text, page.folder)
    }

    LibraryActions {
        id: pageActions
        model: page.model
    }
    LibraryPageModel {
        id: content
        model: page.model
        folder: page.folder
    }

    ListView {
        id: sections
        objectName: "librarySections"
        anchors.fill: parent
        visible: !content.missing
        model: content
        spacing: 22
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: sections.width
            height: headerRow.implicitHeight + 12 + 22
            RowLayout {
                id: headerRow
                x: 28
                y: 12
                width: parent.width - 56
                ScreenHeader {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    title: content.title
                    subtitle: qsTr("%n станцій", "", content.count)
                }
                RowLayout {
                    Layout.alignment: Qt.AlignBottom
                    spacing: 8
                    AppButton {
                        objectName: "newFolderButton"
                        text: page.isFavorites ? qsTr("Нова тека") : qsTr("Нова підтека")
                        icon.source: "image://symbol/folder.badge.plus"
                        icon.color: palette.buttonText
                        onClicked: pageActions.newFolder(page.folder)
                    }
                    AppButton {
                        objectName: "newStationButton"
                        text: qsTr("Нова станція…")
                        icon.source: "image://symbol/plus"
                        icon.color: palette.buttonText
                        onClicked: pageActions.newStation(page.folder)
                    }
                    AppButton {
                        objectName: "importButton"
                        visible: page.isFavorites
                        text: qsTr("Імпортувати…")
                        icon.source: "image://symbol/square.and.arrow.down"
                        icon.color: palette.buttonText
                        onClicked: pageActions.importPlaylists()
                    }
                }
            }
        }

        delegate: LibrarySection {
            id: sectionItem
            required title
            required folder
            required stations
            x: 28
            width: sections.width - 56
            actions: pageActions
            model: page.model
            // A screen above and below what shows.
            shownTop: sections.contentY - sectionItem.y - sections.height
            shownBottom: sections.contentY - sectionItem.y + 2 * sections.height
        }

        footer: Item {
            width: sections.width
            height: (content.empty ? 260 + 22 : 0) + 120
            Item {
                objectName: "emptyState"
                visible: content.empty
                x: 28
                y: 22
                width: parent.width - 56
                height: 260
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: page.isFavorites ? "star" : "folder"
                        size: 40
                        color: Theme.secondary
                    }
                    Label {
                        objectName: "emptyTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: page.isFavorites ? qsTr("Ще немає улюблених") : qsTr("Тека порожня")
                        textFormat: Text.PlainText
                        font.pixelSize: Typography.title2
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Позначте станцію зірочкою або перетягніть її сюди.")
                        textFormat: Text.PlainText
                        font: Typography.bodyFont
                        color: Theme.secondary
                    }
                }
                DropArea {
                    anchors.fill: parent
                    keys: ["text/plain"]
                    onDropped: drop => {
                        if (page.dropOnEmpty(drop.text))
                            drop.acceptProposedAction()
                    }
                }
            }
        }
    }

    Column {
        objectName: "missingFolder"
        visible: content.missing
        anchors.centerIn: parent
        spacing: 8
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "folder.badge.questionmark"
            size: 40
            color: Theme.secondary
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Теки більше немає")
            textFormat: Text.PlainText
            font.pixelSize: Typography.title2
            font.weight: Font.DemiBold
            color: Theme.primary
        }
    }
}
