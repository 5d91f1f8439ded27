import QtQuick
import QtQuick.Shapes
import Corvane.UI

// A circular progress ring: a track in `tint` at `trackOpacity` and an arc from the top, clockwise,
// over `progress` (at least 2 % so an empty gauge still shows), shaded from the tint at 0.45 to the
// full tint along the turn; changes ease out over 0.65 s (at once under reduced motion). A ring that
// `follows` a running figure (a scan's progress, in small steps) draws each value at once, so the
// arc never reads behind the percentage beside it. The ring is centred on the circle inscribed in
// the item; children sit in the middle.
Item {
    id: gauge

    property real progress: 0
    property real lineWidth: 10
    property color tint: Theme.palette.brand
    property real trackOpacity: 0.12
    property bool follows: false
    default property alias centerData: center.data
    readonly property real trimEnd: Metrics.ringTrimEnd(progress)
    property real shownEnd: trimEnd
    readonly property real side: Math.min(width, height)

    Behavior on shownEnd {
        enabled: !Theme.reduceMotion && !gauge.follows
        NumberAnimation { duration: 650; easing.type: Easing.OutCubic }
    }

    implicitWidth: 120
    implicitHeight: 120

    // The stroke straddles the circle, so the drawing extends half a line beyond the item.
    Item {
        id: canvas
        x: (gauge.width - gauge.side) / 2 - gauge.lineWidth / 2
        y: (gauge.height - gauge.side) / 2 - gauge.lineWidth / 2
        width: gauge.side + gauge.lineWidth
        height: width
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4

        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: Theme.withOpacity(gauge.tint, gauge.trackOpacity)
                strokeWidth: gauge.lineWidth
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: canvas.width / 2; centerY: canvas.height / 2
                    radiusX: gauge.side / 2; radiusY: gauge.side / 2
                    startAngle: 0; sweepAngle: 360
                }
            }
        }
        Shape {
            objectName: "ringArc"
            x: gauge.lineWidth / 2
            y: gauge.lineWidth / 2
            width: gauge.side
            height: gauge.side
            ShapePath {
                strokeWidth: -1
                // The conical gradient turns counter-clockwise from its angle; stops run backwards so
                // the shade grows clockwise from the top. Its seam sits just behind the round start
                // cap, so the cap takes the faint start colour rather than the full tint.
                fillGradient: ConicalGradient {
                    centerX: gauge.side / 2; centerY: gauge.side / 2
                    angle: 90 + (gauge.side > 0 ? (gauge.lineWidth / 2) / (gauge.side / 2) * 180 / Math.PI : 0)
                    GradientStop { position: 0; color: gauge.tint }
                    GradientStop { position: 1; color: Theme.withOpacity(gauge.tint, 0.45) }
                }
                PathSvg { path: Metrics.ringArcPath(gauge.side, gauge.lineWidth, gauge.shownEnd) }
            }
        }
    }

    Item {
        id: center
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
