import QtQuick
import Corvane.UI

// An indeterminate spinner: eight spokes fading around a circle, turning in steps; it stands
// still when motion is reduced.
Item {
    id: root

    property real diameter: 20

    implicitWidth: diameter
    implicitHeight: diameter

    Item {
        id: spokes
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: (root.diameter - width) / 2
                y: 0
                width: root.diameter * 0.1
                height: root.diameter * 0.28
                radius: width / 2
                color: Theme.ink.tertiary
                opacity: 0.25 + 0.75 * (index / 7)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: root.diameter / 2
                    angle: index * 45
                }
            }
        }
        RotationAnimator on rotation {
            running: !Theme.reduceMotion && root.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
