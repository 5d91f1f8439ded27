import QtQuick
import Corvane.UI

// A module's symbol on a small square tile in the module's accent colours, with a sheen, a faint
// white outline and a soft accent shadow. `icon` overrides the module's own surface symbol.
// Decorative: the text beside it names the module.
Item {
    id: root

    property string module: "clean"
    property var icon: undefined
    property real size: 28
    readonly property var style: Theme.modules[module] ?? Theme.modules.fallback
    readonly property string symbol: icon !== undefined && icon !== null ? icon : style.surfaceIcon
    readonly property var metrics: Metrics.moduleIconTile(size)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Item {
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: ShadowEffect {
            color: Theme.withOpacity(root.style.accent, 0.3)
            shadowRadius: root.metrics.shadowRadius
            verticalOffset: root.metrics.shadowOffsetY
        }

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: root.metrics.cornerRadius
            fills: [
                { type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
                  stops: [[0, root.style.accent], [1, root.style.accentSecondary]] },
                { type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
                  stops: [[0, Qt.rgba(1, 1, 1, 0.30)], [0.5, Qt.rgba(1, 1, 1, 0.02)], [1, Qt.rgba(0, 0, 0, 0.10)]] }
            ]
            strokeColor: Qt.rgba(1, 1, 1, 0.22)
            strokeWidth: 1
        }
        SymbolIcon {
            objectName: "tileSymbol"
            anchors.centerIn: parent
            name: root.symbol
            color: "white"
            pointSize: root.metrics.symbolPointSize
            weight: Font.Medium
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: ShadowEffect {
                color: Qt.rgba(0, 0, 0, 0.18)
                shadowRadius: 2
                verticalOffset: 1
            }
        }
    }
}
