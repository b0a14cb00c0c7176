// Qt 6.4's list headers refuse components bound to their file (pragma ComponentBehavior: Bound),
// and without it qmllint cannot see the ids those components read; a wrong name still fails the
// views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// "Увесь світ": the directory searched world-wide by station name, country and genre. The search
// lives in the model's world search; this screen only shows and edits it. The grid is built
// lazily, cards only for the rows in view; further pages come with the button at its end.
Item {
    id: root

    required property AppModel model
    readonly property WorldSearch world: model.world
    readonly property bool showsGrid: world.results.count > 0 && world.phase !== WorldSearch.Idle
    readonly property real contentWidth: Math.max(0, width - 56)
    readonly property int columns: Math.max(1, Math.floor((contentWidth + 22) / (156 + 22)))

    readonly property bool loading: world.phase === WorldSearch.Loading
    // The search field of the grid's header.
    property TextField searchInput: null

    Component.onCompleted: root.world.start()
    // A new list (a new search) starts at the top, the header in view; a further page keeps the place.
    onShowsGridChanged: toTop.restart()
    Connections {
        target: root.world.results
        function onModelReset() { toTop.restart() }
    }
    // Once the grid has laid the new list out: the header's top at the page's top padding.
    Timer {
        id: toTop
        interval: 0
        onTriggered: grid.contentY = grid.originY - grid.topMargin
    }

    GridView {
        id: grid
        objectName: "worldGrid"
        anchors.fill: parent
        leftMargin: 28
        rightMargin: 28
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        cellWidth: root.contentWidth / root.columns
        cellHeight: 156 + 8 + 32 + 26
        model: root.showsGrid ? root.world.results : null
        // No current card: it would take the focus from the field in the header.
        currentIndex: -1
        keyNavigationEnabled: false
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Знайдені станції")

        header: Column {
            width: root.contentWidth
            spacing: 22
            bottomPadding: 22

            ScreenHeader {
                width: parent.width
                title: qsTr("Увесь світ")
                subtitle: qsTr("Десятки тисяч станцій із каталогу Radio Browser")
            }

            Row {
                id: searchRow
                spacing: 10
                height: 28

                // The search field: every change reaches the model at once, which waits for typing to pause.
                Rectangle {
                    id: field
                    objectName: "worldSearchField"
                    // Up to 320 points, narrower where the pickers (as wide as their longest name)
                    // need the room, down to 160.
                    width: Math.max(160, Math.min(320, root.contentWidth - countryPicker.width - genrePicker.width - 2 * searchRow.spacing))
                    height: 28
                    radius: 6
                    color: Qt.rgba(1, 1, 1, Theme.dark ? 0.07 : 0.7)
                    border.width: 1
                    border.color: input.activeFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6) : Theme.level(0.1)
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "magnifyingglass"
                            color: Theme.secondary
                            size: 13
                        }
                        TextField {
                            id: input
                            objectName: "worldSearchInput"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 19 - (clear.visible ? clear.width + 6 : 0)
                            text: root.world.text
                            onTextEdited: root.world.text = text
                            placeholderText: qsTr("Назва станції")
                            Accessible.name: qsTr("Пошук у Radio Browser")
                            font: Typography.calloutFont
                            background: null
                            leftPadding: 0
                            rightPadding: 0
                            topPadding: 0
                            bottomPadding: 0
                            Keys.onEscapePressed: root.world.text = ""
                            // The field sits in the grid's header, and the grid gives the focus to a card
                            // of each new list: the card hands it back when the field had it.
                            property bool hadFocus: false
                            Component.onCompleted: root.searchInput = input
                            Connections {
                                target: root.world.results
                                function onModelAboutToBeReset() { input.hadFocus = input.activeFocus }
                            }
                        }
                        AbstractButton {
                            id: clear
                            objectName: "worldSearchClear"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.world.text.length > 0
                            implicitWidth: 14
                            implicitHeight: 14
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Очистити")
                            Accessible.onPressAction: clicked()
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Очистити")
                            contentItem: SymbolIcon { name: "xmark.circle.fill"; color: Theme.tertiary; size: 13 }
                            onClicked: root.world.text = ""
                        }
                    }
                }

                ComboBox {
                    id: countryPicker
                    objectName: "countryPicker"
                    // Names from the directory: plain text in the list too.
                    delegate: AppItemDelegate {
                        id: countryPickerEntry
                        required property string label
                        required property int index
                        objectName: "countryPickerEntry-" + index
                        width: countryPicker.width
                        text: label
                        highlighted: countryPicker.highlightedIndex === index
                        contentItem: Label {
                            text: countryPickerEntry.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Typography.calloutFont
                        }
                        Accessible.name: label
                    }
                    height: 28
                    model: root.world.countryChoices
                    textRole: "label"
                    valueRole: "value"
                    enabled: root.world.countryChoices.count > 1
                    currentIndex: root.world.countryChoices.rowOf(root.world.countryCode)
                    onActivated: (index) => root.world.countryCode = root.world.countryChoices.valueAt(index)
                    implicitContentWidthPolicy: ComboBox.WidestText
                    Accessible.name: qsTr("Країна")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Країна")
                }

                ComboBox {
                    id: genrePicker
                    objectName: "genrePicker"
                    // Names from the directory: plain text in the list too.
                    delegate: AppItemDelegate {
                        id: genrePickerEntry
                        required property string label
                        required property int index
                        objectName: "genrePickerEntry-" + index
                        width: genrePicker.width
                        text: label
                        highlighted: genrePicker.highlightedIndex === index
                        contentItem: Label {
                            text: genrePickerEntry.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Typography.calloutFont
                        }
                        Accessible.name: label
                    }
                    height: 28
                    model: root.world.genreChoices
                    textRole: "label"
                    valueRole: "value"
                    enabled: root.world.genreChoices.count > 1
                    currentIndex: root.world.genreChoices.rowOf(root.world.tag)
                    onActivated: (index) => root.world.tag = root.world.genreChoices.valueAt(index)
                    implicitContentWidthPolicy: ComboBox.WidestText
                    Accessible.name: qsTr("Жанр")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Жанр")
                }
            }

            // Waiting, nothing found, or the failure, in place of the grid.
            Item {
                objectName: "worldState"
                visible: !root.showsGrid
                width: parent.width
                height: visible ? 280 : 0

                BusyIndicator {
                    objectName: "worldSpinner"
                    anchors.centerIn: parent
                    visible: root.world.phase === WorldSearch.Idle || root.world.phase === WorldSearch.Loading
                    running: visible
                    Accessible.name: qsTr("Пошук…")
                }

                Column {
                    objectName: "worldEmpty"
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 8
                    visible: root.world.phase === WorldSearch.Loaded
                    SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "magnifyingglass"; size: 32; color: Theme.secondary }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Нічого не знайдено")
                        textFormat: Text.PlainText
                        font: Typography.title3Font
                        color: Theme.primary
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Спробуйте іншу назву або приберіть фільтри.")
                        textFormat: Text.PlainText
                        font: Typography.calloutFont
                        color: Theme.secondary
                    }
                }

                Column {
                    objectName: "worldFailure"
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 8
                    visible: root.world.phase === WorldSearch.Failed
                    SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "wifi.exclamationmark"; size: 32; color: Theme.secondary }
                    Label {
                        id: failureTitle
                        objectName: "worldFailureTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Radio Browser не відповідає")
                        textFormat: Text.PlainText
                        font: Typography.title3Font
                        color: Theme.primary
                    }
                    Label {
                        objectName: "worldFailureMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        // The model's message, shown as it is, when it says more than the title.
                        visible: text.length > 0 && text !== failureTitle.text
                        text: root.world.message
                        textFormat: Text.PlainText
                        font: Typography.calloutFont
                        color: Theme.secondary
                    }
                    AppButton {
                        objectName: "worldRetry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Спробувати ще раз")
                        Accessible.name: text
                        onClicked: root.world.retry()
                    }
                }
            }
        }

        delegate: Item {
            id: cell
            required property var station
            width: grid.cellWidth
            height: grid.cellHeight
            onActiveFocusChanged: {
                if (activeFocus && root.searchInput && root.searchInput.hadFocus)
                    root.searchInput.forceActiveFocus()
            }
            // While a new list loads only the cards dim, not the header above them.
            opacity: root.loading ? 0.45 : 1
            Behavior on opacity {
                NumberAnimation { duration: Theme.duration(150); easing.type: Easing.InOutQuad }
            }
            StationCard {
                model: root.model
                station: cell.station
                size: 156
            }
        }

        footer: Column {
            width: root.contentWidth
            spacing: 8
            topPadding: 0

            Item {
                width: parent.width
                height: more.visible ? more.height + 18 : 0
                AppButton {
                    id: more
                    objectName: "worldLoadMore"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.showsGrid && root.world.canLoadMore
                    enabled: !root.world.isLoadingMore
                    text: root.world.isLoadingMore ? "" : qsTr("Показати ще")
                    Accessible.name: qsTr("Показати ще")
                    onClicked: root.world.loadMore()
                    BusyIndicator {
                        anchors.centerIn: parent
                        height: parent.height - 8
                        width: height
                        visible: root.world.isLoadingMore
                        running: visible
                        Accessible.ignored: true
                    }
                }
            }
            Label {
                objectName: "worldAttribution"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Каталог Radio Browser (radio-browser.info) ведуть його слухачі")
                textFormat: Text.PlainText
                font: Typography.captionFont
                color: Theme.tertiary
                wrapMode: Text.WordWrap
            }
        }
    }
}
