import QtQuick
import Corvane.UI

// Wraps content that grows slightly and casts a tinted shadow while the pointer is over it, with a
// springy response (also under reduced motion). Usual setting: liftScale 1.015, lift 5, black.
Item {
    id: root

    property real liftScale: 1.015
    property real lift: 5
    property color tint: "black"
    default property alias contentData: holder.data
    readonly property bool hovered: hover.hovered
    property real strength: hovered ? 1 : 0

    Behavior on strength { SpringAnimation { spring: 4.5; damping: 0.32; epsilon: 0.001 } }

    implicitWidth: holder.implicitWidth
    implicitHeight: holder.implicitHeight

    HoverHandler { id: hover }

    ContentArea {
        id: holder
        anchors.fill: parent
        scale: 1 + (root.liftScale - 1) * root.strength
        layer.enabled: root.strength > 0.001 && GraphicsInfo.api !== GraphicsInfo.Software
        // The shadow fades in at the lifted blur: the blur makes a shader of its own for every
        // radius it is given, so a radius that followed the spring would build one each frame.
        layer.effect: ShadowEffect {
            color: Theme.withOpacity(root.tint, 0.22 * Math.min(1, Math.max(0, root.strength)))
            shadowRadius: Metrics.hoverShadowRadius(root.lift)
            verticalOffset: root.lift * root.strength
        }
    }
}
