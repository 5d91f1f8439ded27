import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.UI

// A drop shadow given by its blur radius in points, for `layer.effect` of the item that casts it.
DropShadow {
    property real shadowRadius: 0
    readonly property var blur: Metrics.shadowBlur(shadowRadius)

    radius: blur.radius
    samples: blur.samples
    transparentBorder: true
}
