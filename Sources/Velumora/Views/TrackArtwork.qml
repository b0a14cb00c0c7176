pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The picture beside what is playing: the current track's cover while this station is the one
// on air and a cover has been found, else the station's own artwork. The cover fades in and out.
Item {
    id: root

    required property AppModel model
    // {id, name, tags} of the station.
    property var station
    property real size: 46

    readonly property bool showsCover: now.hasCover && root.station !== undefined && root.station !== null
                                       && now.stationId === root.station.id

    width: size
    height: size
    Accessible.ignored: true

    NowPlayingModel { id: now; model: root.model }

    StationArtwork {
        objectName: "stationArtwork"
        station: root.station
        size: root.size
    }
    ArtworkPhoto {
        objectName: "trackCover"
        width: root.size
        height: root.size
        image: now.cover
        opacity: root.showsCover ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: Theme.duration(200) }
        }
    }
}
