import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Corvane.UI
import Corvane.App

// The line chart of the recent health readings (oldest first), 10 points inside its edges: dashed
// guides at 25, 50 and 75, the area under the readings fading down, the line from the brand colour
// to sky, and a marker per reading (the latest larger and filled). The geometry comes from the
// presenter for the size the chart was given; with one reading only its marker is drawn.
Item {
    id: chart

    // The scores of the shown readings, oldest first.
    property var scores: []
    readonly property var geometry: chartGeometry.geometry
    readonly property bool hasLine: (geometry.line ?? []).length >= 2

    implicitHeight: 150

    HealthTrendChartGeometry {
        id: chartGeometry
        scores: chart.scores
        chartWidth: chart.width
        chartHeight: chart.height
    }

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 10
        fillColor: Theme.withOpacity(Theme.surface.inset, 0.55)
    }

    Shape {
        objectName: "trendGuides"
        anchors.fill: parent
        ShapePath {
            fillColor: "transparent"
            strokeColor: Theme.surface.hairline
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 5]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            PathMultiline {
                paths: (chart.geometry.guideYs ?? []).map(y => [Qt.point(chart.geometry.guideStartX, y),
                                                                 Qt.point(chart.geometry.guideEndX, y)])
            }
        }
    }

    Shape {
        objectName: "trendArea"
        anchors.fill: parent
        visible: chart.hasLine
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: 0; y2: chart.height
                GradientStop { position: 0; color: Theme.withOpacity(Theme.palette.brand, 0.28) }
                GradientStop { position: 1; color: Theme.withOpacity(Theme.palette.brand, 0.01) }
            }
            PathPolyline { path: chart.geometry.area ?? [] }
        }
    }

    // The line is drawn in one colour and recoloured by the gradient through its own alpha; the
    // software renderer has no layers, so there it keeps the brand colour.
    Item {
        objectName: "trendLine"
        anchors.fill: parent
        visible: chart.hasLine
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
        layer.samples: 4
        layer.effect: Effects.LinearGradient {
            start: Qt.point(0, 0)
            end: Qt.point(chart.width, 0)
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.palette.brand }
                GradientStop { position: 1; color: Theme.palette.sky }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: "transparent"
                strokeColor: Theme.palette.brand
                strokeWidth: 2.5
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                miterLimit: 10
                PathPolyline { path: chart.geometry.line ?? [] }
            }
        }
    }

    Repeater {
        model: chart.geometry.markers ?? []
        delegate: Rectangle {
            required property var modelData
            objectName: "trendMarker"
            x: modelData.x - modelData.diameter / 2
            y: modelData.y - modelData.diameter / 2
            width: modelData.diameter
            height: modelData.diameter
            radius: modelData.diameter / 2
            color: modelData.latest ? Theme.palette.brand : Theme.surface.panel
            border.width: 2
            border.color: Theme.palette.brand
            antialiasing: true
        }
    }
}
