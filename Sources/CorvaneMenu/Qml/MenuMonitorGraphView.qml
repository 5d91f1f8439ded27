import QtQuick
import QtQuick.Shapes
import Corvane.UI
import "MenuTone.js" as Tone

// A metric's sparkline: a hairline baseline, then either a short placeholder bar (fewer than two
// points) or the area under the series in a fading fill, the line and a dot on the newest point.
// Every coordinate comes from the presenter; the graph says its metric and summary to assistive
// technologies as one element.
Item {
    id: root

    // {metric, width, height, accent, baselineY, placeholder, bar, line, area, hasMarker, markerX,
    //  markerY, accessibilityLabel, accessibilityValue}
    property var graph: ({})
    readonly property color accent: Tone.color(Theme, graph.accent, Theme.palette.brand)
    readonly property bool placeholder: graph.placeholder ?? true
    readonly property var bar: graph.bar ?? ({})

    implicitWidth: graph.width ?? 120
    implicitHeight: graph.height ?? 34
    Accessible.role: Accessible.Graphic
    Accessible.name: graph.accessibilityLabel ?? ""
    Accessible.description: graph.accessibilityValue ?? ""

    Shape {
        anchors.fill: parent
        Accessible.ignored: true
        ShapePath {
            strokeColor: Theme.surface.hairline
            strokeWidth: 1
            fillColor: "transparent"
            startX: 0
            startY: root.graph.baselineY ?? 0
            PathLine { x: root.width; y: root.graph.baselineY ?? 0 }
        }
    }
    ContinuousShape {
        visible: root.placeholder
        x: root.bar.x ?? 0
        y: root.bar.y ?? 0
        width: root.bar.width ?? 0
        height: root.bar.height ?? 0
        cornerRadius: root.bar.cornerRadius ?? 0
        fillColor: Theme.surface.track
        Accessible.ignored: true
    }
    PlotSeries {
        anchors.fill: parent
        visible: !root.placeholder
        line: root.graph.line ?? []
        area: root.graph.area ?? []
        strokeColor: root.accent
        strokeWidth: 1.5
        areaTopColor: Theme.withOpacity(root.accent, 0.24)
        areaBottomColor: Theme.withOpacity(root.accent, 0.02)
        Accessible.ignored: true
    }
    ContinuousShape {
        visible: root.graph.hasMarker ?? false
        shape: ContinuousShape.Ellipse
        x: (root.graph.markerX ?? 0) - 2
        y: (root.graph.markerY ?? 0) - 2
        width: 4
        height: 4
        fillColor: root.accent
        Accessible.ignored: true
    }
}
