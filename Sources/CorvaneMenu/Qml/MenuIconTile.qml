import QtQuick
import Corvane.UI

// The small square beside a monitor or schedule row: the row's symbol on the control surface.
Item {
    id: root

    property string symbol
    property color tint: Theme.palette.brand

    implicitWidth: 24
    implicitHeight: 24
    Accessible.ignored: true

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 6
        fillColor: Theme.surface.control
    }
    SymbolIcon {
        anchors.centerIn: parent
        name: root.symbol
        color: root.tint
        pointSize: 11
    }
}
