pragma Singleton
import QtQuick

// The text styles as pixel sizes and weights: one point of the designs is one logical pixel.
QtObject {
    readonly property string family: Application.font.family
    readonly property string monospaceFamily: "DejaVu Sans Mono"

    readonly property int largeTitle: 26
    readonly property int screenTitle: 30
    readonly property int title: 22
    readonly property int title2: 17
    readonly property int title3: 15
    readonly property int headline: 13
    readonly property int body: 13
    readonly property int callout: 12
    readonly property int subheadline: 11
    readonly property int footnote: 10
    readonly property int caption: 10
    readonly property int caption2: 10

    readonly property font headlineFont: Qt.font({ family: family, pixelSize: headline, weight: Font.DemiBold })
    readonly property font bodyFont: Qt.font({ family: family, pixelSize: body })
    readonly property font calloutFont: Qt.font({ family: family, pixelSize: callout })
    readonly property font subheadlineFont: Qt.font({ family: family, pixelSize: subheadline })
    readonly property font captionFont: Qt.font({ family: family, pixelSize: caption })
    readonly property font title3Font: Qt.font({ family: family, pixelSize: title3 })
    readonly property font screenTitleFont: Qt.font({ family: family, pixelSize: screenTitle, weight: Font.Bold })
    readonly property font monospaceCalloutFont: Qt.font({ family: monospaceFamily, pixelSize: callout })
}
