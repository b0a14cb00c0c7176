import QtQuick
import Velumora

// A binding to a property the now-playing model does not have.
Item {
    NowPlayingModel { id: now }
    visible: now.isStarred
}
