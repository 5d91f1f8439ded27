import QtQuick
import Corvane.UI

// A tinted symbol square: a diagonal gradient of the accent (0.92 to 0.55 opacity) under a white
// symbol, with a faint white outline and a soft accent shadow. Decorative.
Item {
    id: root

    property string symbol: "circle"
    property color accent: Theme.palette.brand
    property real size: 28
    readonly property var metrics: Metrics.gradientGlyph(size)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Item {
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: ShadowEffect {
            color: Theme.withOpacity(root.accent, 0.3)
            shadowRadius: root.metrics.shadowRadius
            verticalOffset: root.metrics.shadowOffsetY
        }

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: root.metrics.cornerRadius
            fills: [{
                type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
                stops: [[0, Theme.withOpacity(root.accent, 0.92)], [1, Theme.withOpacity(root.accent, 0.55)]]
            }]
            strokeColor: Qt.rgba(1, 1, 1, 0.24)
            strokeWidth: 1
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: root.symbol
            color: "white"
            pointSize: root.metrics.symbolPointSize
            weight: Font.Medium
        }
    }
}
