pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The equalizer's ten bands side by side: each a gain caption over a vertical slider (−12 to
// +12 dB, marks at both ends and at 0) over its frequency. A move is reported to the model, which
// keeps gains in half decibels; the knob then shows the model's gain. Faded and inoperable while
// the equalizer is off.
RowLayout {
    id: root

    required property AppModel model
    readonly property bool on: model.sound.equalizerEnabled

    objectName: "equalizerBands"
    spacing: 0
    opacity: on ? 1 : 0.45
    enabled: on

    Repeater {
        model: EqualizerBandsModel {
            id: bands
            model: root.model
        }
        delegate: ColumnLayout {
            id: column
            required property int index
            required property double gain
            required property string gainText
            required property string frequencyText

            // One share each of the width.
            Layout.fillWidth: true
            Layout.preferredWidth: 10
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 6

            Label {
                objectName: "gainText-" + column.index
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: column.gainText
                // Digits of one width, so that the captions do not jitter as the gains change.
                font.family: Typography.monospaceFamily
                font.pixelSize: Typography.caption2
                color: Theme.secondary
                Accessible.ignored: true
            }
            Slider {
                id: slider
                objectName: "band-" + column.index
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 30
                Layout.preferredHeight: 120
                orientation: Qt.Vertical
                from: bands.minimum
                to: bands.maximum
                value: column.gain
                // The keys move a band by the model's own step.
                stepSize: 0.5
                live: true
                Accessible.name: column.frequencyText
                onMoved: {
                    bands.report(column.index, value)
                    // Onto the model's half-decibel step, also when the rounding left the gain as it was.
                    value = Qt.binding(() => column.gain)
                }
                // The marks at −12, 0 and +12 dB, on the leading side.
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        Accessible.ignored: true
                        x: 2
                        y: slider.topPadding + slider.availableHeight * index / 2 - height / 2
                        width: 4
                        height: 1
                        color: Theme.tertiary
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: column.frequencyText
                font.pixelSize: Typography.caption2
                color: Theme.secondary
                wrapMode: Text.NoWrap
                Accessible.ignored: true
            }
        }
    }
}
