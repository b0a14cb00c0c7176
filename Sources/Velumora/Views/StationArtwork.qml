pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The square picture of a station at any size: the user's own picture, else its downloaded logo,
// else the tile generated from the station's identifier, genre and name. It loads again when the
// picture or the logo changes. Decoration: hidden from accessibility.
Image {
    id: root

    // Anything with id, name and tags (a station from the model, or a plain object).
    property var station
    // Side of the square in points.
    property real size: 40
    // Corner radius in points; below 0, the default for the size.
    property real cornerRadius: -1
    // The user's own picture of the station, a local file.
    property url picture

    width: size
    height: size
    sourceSize.width: Math.round(size * Screen.devicePixelRatio)
    sourceSize.height: Math.round(size * Screen.devicePixelRatio)
    source: station ? address(watch.revision) : ""
    fillMode: Image.Stretch
    smooth: true
    Accessible.ignored: true

    ArtworkWatch {
        id: watch
        stationId: root.station ? (root.station.id ?? "") : ""
    }

    // The revision makes a changed picture a new address, which the image cache has not kept.
    function address(revision: int): string {
        const tags = root.station.tags
        const tag = tags && tags.length > 0 ? tags[0] : ""
        let url = "image://artwork/" + encodeURIComponent(root.station.id ?? "")
            + "?size=" + root.size
            + "&radius=" + root.cornerRadius
            + "&name=" + encodeURIComponent(root.station.name ?? "")
            + "&tag=" + encodeURIComponent(tag)
            + "&revision=" + revision
        const file = root.picture.toString()
        if (file.startsWith("file:"))
            url += "&file=" + encodeURIComponent(decodeURIComponent(file.replace(/^file:\/\//, "")))
        return url
    }
}
