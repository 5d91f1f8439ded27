import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Corvane.UI

// The theme's spinner: an arc over a faint track, turning once a second while `running` (and the
// item is visible); under reduced motion the arc stands still. Its accessible name says what is
// being waited for.
T.BusyIndicator {
    id: control

    readonly property var look: Metrics.spinnerLook()
    property real size: look.defaultSize
    property string accessibleName
    readonly property real lineWidth: size * look.lineWidthRatio
    readonly property bool spinning: running && visible && !Theme.reduceMotion

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Animation
    Accessible.name: accessibleName

    contentItem: Item {
        opacity: control.running ? 1 : 0
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4

        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: Theme[control.look.track.group][control.look.track.name]
                strokeWidth: control.lineWidth
                PathAngleArc {
                    centerX: control.size / 2; centerY: control.size / 2
                    radiusX: (control.size - control.lineWidth) / 2; radiusY: radiusX
                    startAngle: 0; sweepAngle: 360
                }
            }
        }
        Shape {
            id: arc

            objectName: "spinnerArc"
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: Theme[control.look.arc.group][control.look.arc.name]
                strokeWidth: control.lineWidth
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: control.size / 2; centerY: control.size / 2
                    radiusX: (control.size - control.lineWidth) / 2; radiusY: radiusX
                    startAngle: -90; sweepAngle: 360 * control.look.arcFraction
                }
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: control.look.duration
                loops: Animation.Infinite
                running: control.spinning
            }
        }
    }
}
