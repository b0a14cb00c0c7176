pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velumora

// The About window: the program's icon, name, version and build, what it is, its web links, what
// is new in this version (in the interface's language, when the notes are there) and the
// copyright. 560 wide and as high as its content. Updates come from the package manager, so it
// offers none. The shell makes one and keeps it: showWindow() brings it to the front, centred
// when it was closed; Esc closes it.
Window {
    id: window

    required property AppModel model
    // Where the notes are read from; the program's resources unless a test says otherwise.
    property alias notesFolder: about.notesFolder
    readonly property bool placesWindows: Qt.platform.pluginName === "xcb"

    readonly property int contentHeight: Math.ceil(body.implicitHeight)

    width: 560
    minimumWidth: 560
    maximumWidth: 560
    title: qsTr("Про Velumora")
    color: Theme.page
    // The controls (buttons, menus, fields) in the application's palette of the moment, light or dark.
    WindowPalette { window: window }

    Connections {
        target: WindowRequests
        function onAboutRequested() { window.showWindow() }
    }

    function showWindow() {
        if (!window.visible && window.placesWindows) {
            const area = SettingsGeometry.available(window)
            if (area.width > 0) {
                window.x = area.x + Math.round((area.width - window.width) / 2)
                window.y = area.y + Math.round((area.height - window.height) / 2)
            }
        }
        window.show()
        window.raise()
        window.requestActivate()
    }

    // As high as the content, and not to be resized: the limits are opened before the height moves.
    function fitToContent() {
        window.minimumHeight = 0
        window.maximumHeight = 16777215
        window.height = window.contentHeight
        window.minimumHeight = window.contentHeight
        window.maximumHeight = window.contentHeight
    }

    onContentHeightChanged: fitToContent()
    Component.onCompleted: fitToContent()

    AboutContent {
        id: about
    }
    Shortcut {
        sequences: ["Esc", "Ctrl+."]
        onActivated: window.close()
    }

    Column {
        id: body
        width: 560

        Column {
            id: header
            width: parent.width
            topPadding: 44
            leftPadding: 44
            rightPadding: 44

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 112
                height: 112
                sourceSize.width: 224
                sourceSize.height: 224
                source: "qrc:/Resources/AppIcon.svg"
                smooth: true
                mipmap: true
                Accessible.ignored: true
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 8
                text: "Velumora"
                textFormat: Text.PlainText
                font.pixelSize: 26
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            TextEdit {
                objectName: "aboutVersion"
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 4
                text: about.version
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                // Read out as the text it shows: Qt 6.4 leaves a read-only text edit off the tree.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: 12
                color: Theme.secondary
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 16
                width: Math.min(430, header.width - 88)
                text: qsTr("Інтернет-радіо для меломанів: десятки тисяч станцій з усього світу, улюблені під рукою, запис ефіру й розпізнавання пісень.")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.15
                font.pixelSize: 13
                color: Theme.primary
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 12
                spacing: 6
                Label {
                    text: about.authorLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.secondary
                }
                LinkButton {
                    objectName: "authorLink"
                    text: about.authorName
                    textSize: 12
                    onClicked: Qt.openUrlExternally(about.siteLink)
                }
                Label {
                    text: "·"
                    font.pixelSize: 12
                    color: Theme.tertiary
                    Accessible.ignored: true
                }
                LinkButton {
                    objectName: "appPageLink"
                    text: qsTr("Сторінка програми")
                    textSize: 12
                    onClicked: Qt.openUrlExternally(about.appPageLink)
                }
            }
        }

        Item {
            objectName: "whatsNew"
            visible: about.hasNotes
            width: parent.width
            height: visible ? notes.height + 24 : 0

            Rectangle {
                id: notes
                x: 28
                y: 24
                width: parent.width - 56
                height: notesColumn.implicitHeight + 32
                radius: 10
                color: Theme.level(0.04)
                border.width: 1
                border.color: Theme.level(0.08)

                Column {
                    id: notesColumn
                    x: 18
                    y: 16
                    width: parent.width - 36
                    spacing: 10

                    Label {
                        text: qsTr("Що нового у версії %1").arg(about.notesVersion)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    Flickable {
                        id: notesArea
                        objectName: "notesArea"
                        width: parent.width
                        height: Math.min(320, list.implicitHeight)
                        contentWidth: width
                        contentHeight: list.implicitHeight
                        interactive: list.implicitHeight > 320
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {
                            policy: notesArea.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        }

                        Column {
                            id: list
                            width: notesArea.width - (notesArea.interactive ? 14 : 0)
                            spacing: 8
                            Repeater {
                                model: about.notesItems
                                delegate: Row {
                                    id: item
                                    required property string modelData
                                    width: list.width
                                    spacing: 8
                                    Label {
                                        id: bullet
                                        text: "•"
                                        font.pixelSize: 13
                                        color: Theme.tertiary
                                        Accessible.ignored: true
                                    }
                                    TextEdit {
                                        width: item.width - bullet.width - 8
                                        text: item.modelData
                                        textFormat: TextEdit.PlainText
                                        readOnly: true
                                        selectByMouse: true
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                        wrapMode: TextEdit.Wrap
                                        font.pixelSize: 13
                                        color: Theme.primary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Item {
            objectName: "aboutFooter"
            width: parent.width
            height: 24 + 1 + 52
            Rectangle {
                y: 24
                width: parent.width
                height: 1
                color: Theme.separator
            }
            Label {
                x: 28
                y: 25 + (52 - height) / 2
                text: about.copyright
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.secondary
            }
        }
    }
}
