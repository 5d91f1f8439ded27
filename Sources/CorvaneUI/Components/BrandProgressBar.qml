import QtQuick
import Corvane.UI

// A slim capsule progress bar: `value` in percent over a track `barWidth` wide and 5 high. The fill
// is at least 4 wide once there is any progress, and absent at 0.
Item {
    id: root

    property real value: 0
    property real barWidth: 96
    readonly property real fillWidth: Metrics.progressFillWidth(value, width)

    implicitWidth: barWidth
    implicitHeight: 5
    Accessible.ignored: true

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: height / 2
        fillColor: Theme.surface.track
    }
    ContinuousShape {
        width: root.fillWidth
        height: parent.height
        visible: root.fillWidth > 0
        cornerRadius: height / 2
        fillColor: Theme.palette.brand
    }
}
