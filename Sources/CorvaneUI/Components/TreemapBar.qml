import QtQuick
import Corvane.UI

// A one-row bar cut into coloured segments whose widths follow their weights (at least 24 each,
// 2 apart), clipped to a 4-point rounded outline. `segments`: [{label, weight, tone}, ...]. The
// caller sets the height. Read as "Size distribution" with the share of the first six segments.
Item {
    id: bar

    property var segments: []
    readonly property var weights: segments.map(s => s.weight)
    readonly property var segmentWidths: Metrics.treemapWidths(weights, width)
    readonly property string accessibilityValue: Metrics.treemapAccessibilityValue(segments.map(s => s.label), weights)

    implicitHeight: 36
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: Metrics.treemapAccessibilityLabel()
    Accessible.description: accessibilityValue

    Item {
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
        layer.effect: ClipMask { cornerRadius: 4 }

        Row {
            height: parent.height
            spacing: 2
            Repeater {
                model: bar.segments.length
                delegate: Rectangle {
                    required property int index
                    objectName: "treemapSegment"
                    width: bar.segmentWidths[index] ?? 0
                    height: bar.height
                    color: bar.segments[index].tone
                }
            }
        }
    }
}
