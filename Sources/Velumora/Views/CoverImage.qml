pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// A track's cover from its address, loaded through the image cache and rounded like artwork;
// until it has arrived (or when there is none), the station's artwork, or a music-note tile when
// no station is given. Decoration: hidden from accessibility.
Item {
    id: root

    required property AppModel model
    // The cover's web address; empty for none.
    property string address
    // {id, name, tags} of the station, or null.
    property var station: null
    property real size: 40

    readonly property bool showsCover: picture.hasImage

    width: size
    height: size
    Accessible.ignored: true

    CoverPicture {
        id: picture
        model: root.model
        address: root.address
    }

    StationArtwork {
        objectName: "coverStationArtwork"
        visible: !root.showsCover && root.station !== null
        station: root.station
        size: root.size
    }
    Rectangle {
        objectName: "coverNoteTile"
        visible: !root.showsCover && root.station === null
        anchors.fill: parent
        radius: root.size >= 40 ? 10 : root.size >= 24 ? 6 : 4
        color: Theme.quaternary
        SymbolIcon {
            anchors.centerIn: parent
            name: "music.note"
            color: Theme.secondary
            size: root.size * 0.45
        }
    }
    ArtworkPhoto {
        objectName: "coverPhoto"
        visible: root.showsCover
        width: root.size
        height: root.size
        image: picture.image
    }
}
