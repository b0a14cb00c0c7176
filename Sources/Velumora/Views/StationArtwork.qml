pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The square picture of a station at any size: the user's own picture when one is given, else the
// tile generated from the station's identifier, genre and name. Decoration: hidden from
// accessibility.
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
    source: station ? address() : ""
    fillMode: Image.Stretch
    smooth: true
    Accessible.ignored: true

    function address(): string {
        const tags = root.station.tags
        const tag = tags && tags.length > 0 ? tags[0] : ""
        let url = "image://artwork/" + encodeURIComponent(root.station.id ?? "")
            + "?size=" + root.size
            + "&radius=" + root.cornerRadius
            + "&name=" + encodeURIComponent(root.station.name ?? "")
            + "&tag=" + encodeURIComponent(tag)
        const file = root.picture.toString()
        if (file.startsWith("file:"))
            url += "&file=" + encodeURIComponent(decodeURIComponent(file.replace(/^file:\/\//, "")))
        return url
    }
}
