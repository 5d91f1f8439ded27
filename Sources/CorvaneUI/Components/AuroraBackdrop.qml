import QtQuick
import Corvane.UI

// The window's background: the canvas colour with three large soft glows (violet at the top right,
// mint at the upper left, sky straddling the bottom edge), placed in proportion to the area. Under
// reduced transparency only the flat canvas remains. Decorative; clicks pass through.
Rectangle {
    id: backdrop

    color: Theme.surface.canvas
    clip: true
    Accessible.ignored: true

    component Glow: ContinuousShape {
        property color tint
        property real endRadius
        property real centerX
        property real centerY
        x: centerX - width / 2
        y: centerY - height / 2
        shape: ContinuousShape.Ellipse
        // The gradient follows the ellipse's proportions so each glow fades out before its edge
        // rather than ending in a visible rim when the area is much wider than tall.
        fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 0, endRadius: endRadius, elliptical: true,
                  stops: [[0, tint], [1, Theme.withOpacity(tint, 0)]] }]
    }

    Item {
        anchors.fill: parent
        visible: !Theme.reduceTransparency
        enabled: false

        Glow {
            tint: Theme.palette.auroraViolet
            endRadius: 0.46 * backdrop.width
            width: 0.86 * backdrop.width; height: 0.78 * backdrop.height
            centerX: 0.94 * backdrop.width; centerY: 0.04 * backdrop.height
        }
        Glow {
            tint: Theme.palette.auroraMint
            endRadius: 0.38 * backdrop.width
            width: 0.70 * backdrop.width; height: 0.66 * backdrop.height
            centerX: 0.16 * backdrop.width; centerY: 0.28 * backdrop.height
        }
        Glow {
            tint: Theme.palette.auroraSky
            endRadius: 0.30 * backdrop.width
            width: 0.60 * backdrop.width; height: 0.50 * backdrop.height
            centerX: 0.55 * backdrop.width; centerY: 1.02 * backdrop.height
        }
    }
}
