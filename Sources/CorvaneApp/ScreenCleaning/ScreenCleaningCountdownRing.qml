import QtQuick
import QtQuick.Shapes
import Corvane.UI

// The active lock's countdown: a track circle and the remaining share as an arc from the top,
// clockwise, with the remaining time in the middle. The arc glides over 0.1 s between ticks, and
// jumps at once under Reduce Motion.
Item {
    id: ring

    property real fraction: 1
    property string remainingText
    property color tone: Theme.palette.sky
    property real size: 100
    property real lineWidth: 8
    property real shown: fraction

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.StaticText
    Accessible.name: "Screen cleaning time remaining"
    Accessible.description: remainingText

    Behavior on shown {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 100; easing.type: Easing.Linear }
    }

    Shape {
        anchors.fill: parent
        Accessible.ignored: true
        ShapePath {
            strokeColor: Theme.surface.track
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.size / 2; centerY: ring.size / 2
                radiusX: (ring.size - ring.lineWidth) / 2; radiusY: radiusX
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.tone
            strokeWidth: ring.shown > 0 ? ring.lineWidth : 0
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.size / 2; centerY: ring.size / 2
                radiusX: (ring.size - ring.lineWidth) / 2; radiusY: radiusX
                startAngle: -90; sweepAngle: 360 * Math.max(0, Math.min(1, ring.shown))
            }
        }
    }
    Text {
        anchors.centerIn: parent
        width: ring.size - 2 * ring.lineWidth - 8
        horizontalAlignment: Text.AlignHCenter
        text: ring.remainingText
        textFormat: Text.PlainText
        font: Theme.typo.metricLarge
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.round(Theme.typo.metricLarge.pixelSize * 0.6)
        color: Theme.ink.primary
        Accessible.ignored: true
    }
}
