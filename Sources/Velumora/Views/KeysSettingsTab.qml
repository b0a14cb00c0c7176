pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// The Keys tab: a row per action with its title (and, when the desktop refused the combination,
// a line that says so in orange) and its recorder; on a desktop that offers no global keys at all
// one line says so instead. Leaving the tab, or closing the window, ends a recording.
ColumnLayout {
    id: root

    required property AppModel model
    readonly property bool shown: visible && Window.visibility !== Window.Hidden

    objectName: "keysSettings"
    spacing: 8
    onShownChanged: if (!shown) hotKeyRows.stop()

    HotKeyRows {
        id: hotKeyRows
        model: root.model
    }

    SettingsSection {
        Layout.fillWidth: true
        title: qsTr("Глобальні гарячі клавіші")

        Label {
            objectName: "hotKeysUnavailable"
            Layout.fillWidth: true
            visible: !hotKeyRows.available
            text: qsTr("Це робоче середовище не пропонує глобальних гарячих клавіш")
            wrapMode: Text.WordWrap
            font.pixelSize: Typography.caption
            color: Theme.orange
        }
        Repeater {
            model: hotKeyRows
            delegate: RowLayout {
                id: row
                required property int index
                required property string action
                required property string title
                required property string label
                required property bool assigned
                required property bool recording
                required property bool taken

                objectName: "hotKeyRow-" + action
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Label {
                        Layout.fillWidth: true
                        text: row.title
                        font: Typography.bodyFont
                        color: Theme.primary
                    }
                    Label {
                        objectName: "hotKeyTaken-" + row.action
                        Layout.fillWidth: true
                        visible: row.taken
                        text: qsTr("Цю комбінацію вже зайняла інша програма")
                        font.pixelSize: Typography.caption
                        color: Theme.orange
                    }
                }
                HotKeyRecorder {
                    rows: hotKeyRows
                    index: row.index
                    title: row.title
                    label: row.label
                    assigned: row.assigned
                    recording: row.recording
                }
            }
        }
    }
    SettingsNote {
        Layout.leftMargin: 4
        text: qsTr("Ці клавіші працюють, навіть коли Velumora у фоні чи лише в треї. Клацніть поле й натисніть комбінацію з Ctrl, Alt або Super, а Backspace — щоб прибрати її. Медіаклавіші працюють і без цього: ▶︎⏸ вмикає радіо й ставить на паузу, ⏭ і ⏮ перемикають улюблені станції.")
    }
}
