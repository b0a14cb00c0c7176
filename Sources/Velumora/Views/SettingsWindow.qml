pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velumora

// The Settings window: six tabs in a bar at the top, 620 wide; its height follows the content of
// the selected tab (up to the screen's available height), keeping its top edge, with a short
// animation, and a newly chosen tab fades in once the window has its height. The shell makes one
// and keeps it: showTab("") shows it on the last tab, showTab("general") on that one; Esc closes it.
Window {
    id: window

    required property AppModel model

    // Content heights the tabs reported, by tab position.
    property var heights: ({})
    // The tab kept hidden until the window has its height; -1 for none.
    property int revealing: -1
    property bool resizing: false
    // Counts resizes; an animation completes its work only while it is the newest one.
    property int resizes: 0
    property int animationToken: 0
    property var afterResize: null
    readonly property int currentTab: bar.currentIndex
    readonly property bool placesWindows: Qt.platform.pluginName === "xcb"

    width: 620
    minimumWidth: 620
    maximumWidth: 620
    height: bar.height + 260
    title: SettingsTabs.titles[bar.currentIndex] ?? ""
    color: Theme.page
    // The controls (buttons, menus, fields) in the application's palette of the moment, light or dark.
    WindowPalette { window: window }

    Connections {
        target: WindowRequests
        function onSettingsRequested(tab: string) { window.showTab(tab) }
    }

    function showTab(key: string) {
        const index = SettingsTabs.indexOf(key)
        if (index >= 0)
            bar.currentIndex = index
        if (!window.visible) {
            window.fit(false, null)
            const area = SettingsGeometry.available(window)
            if (window.placesWindows && area.width > 0) {
                window.x = area.x + Math.round((area.width - window.width) / 2)
                window.y = area.y + Math.round((area.height - window.height) / 3)
            }
        }
        window.show()
        window.raise()
        window.requestActivate()
    }

    // A tab's content height as it changes.
    function report(tab: int, reported: real) {
        const height = SettingsGeometry.stored(reported)
        if (height <= 0 || window.heights[tab] === height)
            return
        const heights = Object.assign({}, window.heights)
        heights[tab] = height
        window.heights = heights
        if (tab !== bar.currentIndex)
            return
        if (window.revealing !== tab)
            window.fit(window.visible, null)
        else
            window.fit(true, () => window.reveal(tab))
    }

    function tabChanged() {
        const tab = bar.currentIndex
        if (window.visible && !Theme.reduceMotion) {
            stack.opacity = 0
            window.revealing = tab
            if (window.heights[tab] !== undefined)
                window.fit(true, () => window.reveal(tab))
            else
                revealTimer.restart()
        } else {
            window.revealing = -1
            stack.opacity = 1
            window.fit(false, null)
        }
    }

    function reveal(tab: int) {
        if (window.revealing !== tab || bar.currentIndex !== tab || window.resizing)
            return
        window.revealing = -1
        fadeIn.restart()
    }

    function fit(animated: bool, then) {
        const height = window.heights[bar.currentIndex]
        if (height === undefined) {
            if (then)
                then()
            return
        }
        const chrome = bar.height
        const content = Qt.rect(window.x, window.y + chrome, window.width, window.height - chrome)
        const next = SettingsGeometry.fit(height, content, SettingsGeometry.titleBar(window) + chrome,
                                          SettingsGeometry.available(window))
        if (next === undefined) {
            if (window.resizing)
                return
            if (then)
                then()
            return
        }
        const targetHeight = next.height + chrome
        const targetY = window.placesWindows ? next.y - chrome : window.y
        window.resizes += 1
        if (animated && !Theme.reduceMotion && window.visible) {
            window.animationToken = window.resizes
            window.afterResize = then
            window.resizing = true
            resize.stop()
            heightAnimation.to = targetHeight
            yAnimation.from = window.y
            yAnimation.to = targetY
            resize.start()
        } else {
            resize.stop()
            window.resizing = false
            window.height = targetHeight
            if (window.placesWindows)
                window.y = targetY
            if (then)
                then()
        }
    }

    onCurrentTabChanged: tabChanged()

    ParallelAnimation {
        id: resize
        property int token: 0
        onStarted: token = window.animationToken
        onFinished: {
            if (token !== window.resizes)
                return
            window.resizing = false
            const then = window.afterResize
            window.afterResize = null
            if (then)
                then()
            if (window.revealing >= 0)
                window.reveal(window.revealing)
        }
        NumberAnimation {
            id: heightAnimation
            target: window
            property: "height"
            duration: 220
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            id: yAnimation
            target: window.placesWindows ? window : null
            property: "y"
            duration: 220
            easing.type: Easing.InOutQuad
        }
    }
    NumberAnimation {
        id: fadeIn
        target: stack
        property: "opacity"
        to: 1
        duration: 150
    }
    Timer {
        id: revealTimer
        interval: 300
        onTriggered: window.reveal(bar.currentIndex)
    }
    Shortcut {
        sequences: ["Esc"]
        onActivated: window.close()
    }

    TabBar {
        id: bar
        objectName: "settingsTabs"
        width: window.width
        Repeater {
            model: SettingsTabs.count
            delegate: AppTabButton {
                required property int index
                objectName: "tab-" + SettingsTabs.key(index)
                text: SettingsTabs.titles[index] ?? ""
                icon.source: "image://symbol/" + SettingsTabs.symbol(index)
                icon.width: 20
                icon.height: 20
                icon.color: palette.buttonText
                display: AbstractButton.TextUnderIcon
                Accessible.role: Accessible.PageTab
                Accessible.name: text
            }
        }
    }

    StackLayout {
        id: stack
        objectName: "settingsPages"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: bar.currentIndex

        Repeater {
            model: SettingsTabs.count
            delegate: Flickable {
                id: tab
                required property int index
                objectName: "page-" + SettingsTabs.key(index)
                readonly property string key: SettingsTabs.key(index)
                clip: true
                contentWidth: width
                contentHeight: (page.item ? page.implicitHeight : placeholder.implicitHeight) + topMargin + bottomMargin
                topMargin: 20
                bottomMargin: 20
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onContentHeightChanged: window.report(tab.index, tab.contentHeight)
                Component.onCompleted: window.report(tab.index, tab.contentHeight)

                Loader {
                    id: page
                    x: 20
                    width: tab.width - 40
                    // Each tab's own view, with the model.
                    Component.onCompleted: {
                        const views = {"general": "GeneralSettingsTab.qml", "sound": "SoundSettingsTab.qml",
                                       "keys": "KeysSettingsTab.qml", "recording": "RecordingSettingsTab.qml",
                                       "tracks": "TracksSettingsTab.qml",
                                       "permissions": "PermissionsSettingsTab.qml"}
                        if (views[tab.key] !== undefined)
                            page.setSource(views[tab.key], {"model": window.model})
                    }
                }
                // A tab whose views come later shows its title until then.
                PlaceholderScreen {
                    id: placeholder
                    visible: !page.item
                    width: tab.width
                    implicitHeight: 200
                    height: implicitHeight
                    title: SettingsTabs.titles[tab.index] ?? ""
                }
            }
        }
    }
}
