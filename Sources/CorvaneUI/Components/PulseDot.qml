import QtQuick
import Corvane.UI

// A solid dot with a halo that keeps expanding to 2.4 times the dot while fading out. Under
// reduced motion only the dot shows. Decorative.
Item {
    id: root

    property color color: Theme.palette.brand
    property real size: 8
    property real pulse: 0

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    NumberAnimation on pulse {
        running: !Theme.reduceMotion && root.visible
        loops: Animation.Infinite
        from: 0; to: 1
        duration: 1500
        easing.type: Easing.OutCubic
    }

    Rectangle {
        objectName: "halo"
        anchors.fill: parent
        radius: width / 2
        color: Theme.withOpacity(root.color, 0.45)
        scale: 0.7 + (2.4 - 0.7) * root.pulse
        opacity: 0.8 * (1 - root.pulse)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
    }
}
