import QtQuick
import Corvane.UI

// A solid dot with a halo that keeps expanding to 2.4 times the dot while fading out. As a status
// decoration it pulses only while the decor may animate (the window in use); `showsWork` marks a
// dot that stands for work in progress (a scan, a shred), which pulses while it is shown. Under
// reduced motion, or while the halo rests, only the dot shows.
Item {
    id: root

    property color color: Theme.palette.brand
    property real size: 8
    property real pulse: 0
    property bool showsWork: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    NumberAnimation on pulse {
        id: pulsing
        running: !Theme.reduceMotion && root.visible && (root.showsWork || DecorMotion.animating)
        loops: Animation.Infinite
        from: 0; to: 1
        duration: 1500
        easing.type: Easing.OutCubic
    }

    Rectangle {
        objectName: "halo"
        visible: pulsing.running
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
