import QtQuick
import Corvane.UI

// The brand tile: a deep green rounded square with the light bolt centred on it. Its colours are
// the brand's own and do not follow the appearance.
Item {
    id: root

    property real size: 28
    readonly property var metrics: Metrics.brandTile(size)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: root.metrics.cornerRadius
        fills: [{
            type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
            stops: [[0, Qt.rgba(0.071, 0.647, 0.486, 1)], [1, Qt.rgba(0.016, 0.137, 0.106, 1)]]
        }]
    }
    BrandBolt {
        anchors.centerIn: parent
        width: root.metrics.boltWidth
        height: root.metrics.boltHeight
        topColor: Qt.rgba(0.851, 1.0, 0.953, 1)
        bottomColor: Qt.rgba(0.122, 0.847, 0.62, 1)
    }
    ContinuousShape {
        anchors.fill: parent
        cornerRadius: root.metrics.cornerRadius
        strokeColor: Qt.rgba(1, 1, 1, 0.14)
        strokeWidth: root.metrics.strokeWidth
    }
}
