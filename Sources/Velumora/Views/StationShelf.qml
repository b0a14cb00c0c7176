pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// One titled row of station cards on the home screen, made only for the cards in view, with the
// link "Усі" to the page behind it when it has one.
Column {
    id: root

    required property AppModel model
    property string title
    required property StationListModel stations
    property bool showsLink: true
    signal seeAll()

    spacing: 12

    SectionHeader {
        width: root.width
        title: root.title
        showsLink: root.showsLink
        onSeeAll: root.seeAll()
    }

    ListView {
        id: row
        objectName: "shelfRow"
        width: root.width
        height: 156 + 8 + 32 + 20
        orientation: ListView.Horizontal
        spacing: 18
        clip: false
        leftMargin: 2
        rightMargin: 2
        topMargin: 10
        boundsBehavior: Flickable.StopAtBounds
        model: root.stations
        Accessible.role: Accessible.List
        Accessible.name: root.title
        // The card's own required station is filled from the row's role of that name.
        delegate: StationCard {
            model: root.model
            size: 156
        }
    }
}
