import QtQuick
import QtQuick.Shapes

// The widget's few symbols, drawn in a square of `size`.
Item {
    id: glyph
    property string name: "play.fill"
    property real size: 16
    property color color: "white"
    implicitWidth: size
    implicitHeight: size

    function scaled(points) {
        let path = ""
        for (let i = 0; i < points.length; ++i) {
            const p = points[i]
            if (typeof p === "string")
                path += p + " "
            else
                path += (p * glyph.size).toFixed(2) + " "
        }
        return path
    }

    readonly property var filled: ({
        "play.fill": ["M", 0.22, 0.1, "L", 0.88, 0.5, "L", 0.22, 0.9, "Z"],
        "pause.fill": ["M", 0.2, 0.12, "L", 0.4, 0.12, "L", 0.4, 0.88, "L", 0.2, 0.88, "Z",
                       "M", 0.6, 0.12, "L", 0.8, 0.12, "L", 0.8, 0.88, "L", 0.6, 0.88, "Z"],
        "forward.fill": ["M", 0.05, 0.18, "L", 0.5, 0.5, "L", 0.05, 0.82, "Z",
                         "M", 0.5, 0.18, "L", 0.95, 0.5, "L", 0.5, 0.82, "Z"],
        "backward.fill": ["M", 0.95, 0.18, "L", 0.5, 0.5, "L", 0.95, 0.82, "Z",
                          "M", 0.5, 0.18, "L", 0.05, 0.5, "L", 0.5, 0.82, "Z"],
        "speaker.wave.2.fill": ["M", 0.05, 0.36, "L", 0.24, 0.36, "L", 0.5, 0.12, "L", 0.5, 0.88, "L", 0.24, 0.64,
                                "L", 0.05, 0.64, "Z"],
        "dot.radiowaves.left.and.right": ["M", 0.4, 0.5, "A", 0.1, 0.1, 0, 1, 0, 0.6, 0.5, "A", 0.1, 0.1, 0, 1, 0, 0.4, 0.5, "Z"]
    })
    readonly property var stroked: ({
        "speaker.wave.2.fill": ["M", 0.64, 0.34, "A", 0.2, 0.2, 0, 0, 1, 0.64, 0.66,
                                "M", 0.76, 0.2, "A", 0.36, 0.36, 0, 0, 1, 0.76, 0.8],
        "dot.radiowaves.left.and.right": ["M", 0.32, 0.3, "A", 0.26, 0.26, 0, 0, 0, 0.32, 0.7,
                                          "M", 0.68, 0.3, "A", 0.26, 0.26, 0, 0, 1, 0.68, 0.7,
                                          "M", 0.18, 0.14, "A", 0.48, 0.48, 0, 0, 0, 0.18, 0.86,
                                          "M", 0.82, 0.14, "A", 0.48, 0.48, 0, 0, 1, 0.82, 0.86]
    })

    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: glyph.color
            strokeWidth: -1
            PathSvg { path: glyph.scaled(glyph.filled[glyph.name] || []) }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: glyph.stroked[glyph.name] ? glyph.color : "transparent"
            strokeWidth: Math.max(1, glyph.size * 0.08)
            capStyle: ShapePath.RoundCap
            PathSvg { path: glyph.scaled(glyph.stroked[glyph.name] || ["M", 0, 0]) }
        }
    }
}
