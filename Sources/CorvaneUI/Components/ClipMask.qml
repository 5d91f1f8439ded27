import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.UI

// Clips a layered item to a rounded shape, for `layer.effect`. The mask is drawn at the layer's size.
OpacityMask {
    id: effect
    property real cornerRadius: 0

    maskSource: mask

    // A hidden plain item (not a texture provider itself), so the effect renders it into a
    // texture of its own once the window is ready.
    Item {
        id: mask
        width: effect.width
        height: effect.height
        visible: false
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: effect.cornerRadius
            fillColor: "black"
        }
    }
}
