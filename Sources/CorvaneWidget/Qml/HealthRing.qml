import QtQuick
import QtQuick.Shapes

// The health score as a ring: the full circle as the track (flat ends), the score's share of it as
// an arc in the score's tone from the top, clockwise (round ends), and the number in the centre.
// The frame is the circle plus one line width, so the stroke stays inside. `ring` is the
// presenter's map; nothing here computes.
Item {
    id: root

    property var ring: ({})
    property real pointFactor: 0.75
    property string fontFamily: "Inter"

    readonly property real frame: ring.frame || 0
    readonly property real radius: (ring.size || 0) / 2

    implicitWidth: frame
    implicitHeight: frame
    width: frame
    height: frame

    Accessible.role: Accessible.Indicator
    Accessible.name: ring.accessibilityLabel || ""
    Accessible.description: ring.accessibilityValue || ""

    Item {
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4

        Shape {
            objectName: "ringTrack"
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: root.ring.track || "transparent"
                strokeWidth: root.ring.lineWidth || 0
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: root.frame / 2; centerY: root.frame / 2
                    radiusX: root.radius; radiusY: root.radius
                    startAngle: 0; sweepAngle: 360
                }
            }
        }
        Shape {
            objectName: "ringArc"
            anchors.fill: parent
            visible: root.ring.showsArc === true
            ShapePath {
                fillColor: "transparent"
                strokeColor: root.ring.tone || "transparent"
                strokeWidth: root.ring.lineWidth || 0
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: root.frame / 2; centerY: root.frame / 2
                    radiusX: root.radius; radiusY: root.radius
                    startAngle: -90; sweepAngle: 360 * (root.ring.progress || 0)
                }
            }
        }
    }

    Text {
        objectName: "ringScore"
        anchors.centerIn: parent
        text: root.ring.scoreText || ""
        textFormat: Text.PlainText
        color: root.ring.text || "black"
        font.family: root.fontFamily
        font.pointSize: Math.max(1, (root.ring.fontSize || 1) * root.pointFactor)
    }
}
