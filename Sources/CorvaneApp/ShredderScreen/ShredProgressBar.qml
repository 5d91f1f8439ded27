import QtQuick
import Corvane.UI

// A shred progress bar: a track across the full width and a capsule of `fillWidth` points in
// `tone` over it (the width comes from the shredder model's rule).
Item {
    id: bar

    property real fillWidth: 0
    property color tone: Theme.palette.danger
    property real barHeight: 4

    implicitHeight: barHeight

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: height / 2
        fillColor: Theme.surface.track
    }
    ContinuousShape {
        objectName: "shredBarFill"
        width: Math.min(bar.fillWidth, bar.width)
        height: parent.height
        visible: width > 0
        cornerRadius: height / 2
        fillColor: bar.tone
    }
}
