import QtQuick
import QtQuick.Shapes
import Corvane.UI

// The brand's lightning bolt, filling whatever rectangle it is given (the axes scale apart), with
// a vertical gradient from `topColor` to `bottomColor` (equal colours give a flat fill).
Shape {
    id: root

    property color topColor: Theme.palette.brand
    property color bottomColor: topColor

    implicitWidth: 14
    implicitHeight: 20
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4
    Accessible.ignored: true

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: 0; y2: root.height
            GradientStop { position: 0; color: root.topColor }
            GradientStop { position: 1; color: root.bottomColor }
        }
        PathSvg { path: Metrics.brandMarkPath(root.width, root.height) }
    }
}
