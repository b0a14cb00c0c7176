// Qt 6.4's list headers refuse components bound to their file (pragma ComponentBehavior: Bound),
// and without it qmllint cannot see the ids those components read; a wrong name still fails the
// views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// "Країни": one card per country of the catalog, the most stations first, made only for the rows
// in view. A card shows that country's stations.
Item {
    id: root

    required property AppModel model

    readonly property real contentWidth: Math.max(0, width - 56)

    AdaptiveGrid {
        id: layout
        width: root.width
        padding: 28
        minimum: 200
        maximum: 280
        gap: 12
        centred: true
    }

    CountryCardsModel {
        id: countries
        model: root.model
    }

    GridView {
        id: grid
        objectName: "countryGrid"
        anchors.fill: parent
        leftMargin: layout.leftMargin
        rightMargin: layout.rightMargin
        topMargin: 12
        bottomMargin: 120
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        cellWidth: layout.cellWidth
        cellHeight: 64 + 12
        model: countries
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Країни")

        header: Column {
            x: 28 - grid.leftMargin
            width: root.contentWidth
            bottomPadding: 22
            ScreenHeader {
                width: parent.width
                title: qsTr("Країни")
                subtitle: qsTr("Радіо з усього світу")
            }
        }
        delegate: AbstractButton {
            id: card
            required property string code
            required property string flag
            required property string name
            required property string countText
            objectName: "countryCard-" + code
            width: layout.itemWidth
            height: 64
            Accessible.role: Accessible.Button
            Accessible.onPressAction: clicked()
            Accessible.name: name + ", " + countText
            onClicked: countries.open(code)
            background: Rectangle {
                radius: 10
                color: card.hovered ? Theme.quaternary : Theme.quinary
            }
            contentItem: Row {
                leftPadding: 12
                spacing: 12
                Label {
                    Accessible.ignored: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.flag
                    textFormat: Text.PlainText
                    font.pixelSize: 28
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Label {
                        Accessible.ignored: true
                        width: layout.itemWidth - 80
                        text: card.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.headlineFont
                        color: Theme.primary
                    }
                    Label {
                        Accessible.ignored: true
                        text: card.countText
                        textFormat: Text.PlainText
                        font: Typography.captionFont
                        color: Theme.secondary
                    }
                }
            }
        }
    }
}
