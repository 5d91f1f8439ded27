import QtQuick
import Corvane.UI

// The 38-point symbol square of the local AI tiles: a rounded square in `fill` with `symbol`
// centred on it in `tint`. Decorative: the tile's texts say what it is.
Item {
    id: root

    property string symbol
    property color fill: Theme.palette.brandSoft
    property color tint: Theme.palette.brand

    implicitWidth: 38
    implicitHeight: 38
    Accessible.ignored: true

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 8
        fillColor: root.fill
    }
    SymbolIcon {
        objectName: "localAITileSymbol"
        anchors.centerIn: parent
        name: root.symbol
        color: root.tint
        pointSize: 15
        weight: Font.Medium
    }
}
