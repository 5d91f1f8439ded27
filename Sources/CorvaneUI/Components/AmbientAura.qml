import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.UI

// Soft coloured glows behind a hero area, one per colour: even ones just below the bottom-left
// corner, odd ones just above the top-right, drifting inwards and back over 11 s while the decor
// may animate (the window in use); at rest, and under reduced motion, they hold where they are.
// Drawn at `intensity`; decorative and transparent to the pointer.
Item {
    id: aura

    property var colors: []
    property real intensity: 1
    property real drift: 0

    anchors.fill: parent
    opacity: intensity
    enabled: false
    Accessible.ignored: true

    SequentialAnimation on drift {
        running: !Theme.reduceMotion && aura.visible
        paused: running && !DecorMotion.animating
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 11000; easing.type: Easing.InOutSine }
        NumberAnimation { from: 1; to: 0; duration: 11000; easing.type: Easing.InOutSine }
    }

    Repeater {
        model: aura.colors.length
        delegate: Item {
            id: glow
            required property int index
            readonly property var rest: Metrics.auraGlow(index, aura.width, aura.height, false)
            readonly property var drifted: Metrics.auraGlow(index, aura.width, aura.height, true)
            readonly property color tint: aura.colors[index]
            objectName: "auraGlow"
            width: rest.diameter
            height: rest.diameter
            x: rest.x + (drifted.x - rest.x) * aura.drift - width / 2
            y: rest.y + (drifted.y - rest.y) * aura.drift - height / 2
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: GaussianBlur { radius: 6; samples: 13; transparentBorder: true }

            ContinuousShape {
                anchors.fill: parent
                shape: ContinuousShape.Ellipse
                fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 0, endRadius: 240,
                          stops: [[0, Theme.withOpacity(glow.tint, 0.55)], [0.5, Theme.withOpacity(glow.tint, 0.12)],
                                  [1, Theme.withOpacity(glow.tint, 0)]] }]
            }
        }
    }
}
