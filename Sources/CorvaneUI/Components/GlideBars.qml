import QtQuick
import Corvane.UI

// A busy indicator: capsules that rise and fall out of step, each with its own period and delay.
// Under reduced motion the bars stand still at their raised heights. Decorative.
Row {
    id: bars

    property color color: Theme.palette.brand
    property int barCount: 5
    property real barWidth: 3
    property real maxHeight: 16

    spacing: Metrics.glideBarSpacing(barWidth)
    height: maxHeight
    Accessible.ignored: true

    Repeater {
        model: Math.max(0, bars.barCount)
        delegate: ContinuousShape {
            id: barItem
            required property int index
            readonly property var travel: Metrics.glideBar(index, bars.maxHeight)
            objectName: "glideBar"
            anchors.verticalCenter: parent.verticalCenter
            width: bars.barWidth
            height: Theme.reduceMotion ? travel.animating : travel.resting
            cornerRadius: width / 2
            fillColor: Theme.withOpacity(bars.color, 0.85)

            SequentialAnimation {
                running: !Theme.reduceMotion && bars.visible
                PauseAnimation { duration: barItem.travel.delay }
                SequentialAnimation {
                    loops: Animation.Infinite
                    NumberAnimation {
                        target: barItem; property: "height"
                        from: barItem.travel.resting; to: barItem.travel.animating
                        duration: barItem.travel.duration; easing.type: Easing.InOutQuad
                    }
                    NumberAnimation {
                        target: barItem; property: "height"
                        from: barItem.travel.animating; to: barItem.travel.resting
                        duration: barItem.travel.duration; easing.type: Easing.InOutQuad
                    }
                }
            }
        }
    }
}
