import QtQuick
import Velumora

// A view that calls what the model does not offer to QML: the check must fail on it.
Item {
    id: root
    required property AppModel model
    // A plain member function of the model, invisible to QML.
    function step() { root.model.stepStation(true) }
    // An operation the model does not have at all.
    function star() { root.model.toggleFavorite("roks") }
}
