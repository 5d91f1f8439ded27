import QtQuick
import Corvane.UI

// The hero card's backdrop: two faint orbit circles spilling off the leading side, a faint tilted
// dash and two small coloured dots, each placed by its centre as a share of the area. The circles
// are sized by the width alone and the hero clips them. Decorative; takes no pointer input.
Item {
    id: decoration

    enabled: false
    Accessible.ignored: true

    readonly property real w: width
    readonly property real h: height

    component Placed: Item {
        property real centerX: 0
        property real centerY: 0
        x: centerX - width / 2
        y: centerY - height / 2
    }

    Placed {
        width: 0.62 * decoration.w; height: width
        centerX: 0.16 * decoration.w; centerY: 0.46 * decoration.h
        Rectangle {
            anchors.fill: parent; radius: width / 2; color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.055); border.width: 1
        }
    }
    Placed {
        width: 0.86 * decoration.w; height: width
        centerX: 0.14 * decoration.w; centerY: 0.52 * decoration.h
        Rectangle {
            anchors.fill: parent; radius: width / 2; color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.04); border.width: 1
        }
    }
    Placed {
        width: 0.3 * decoration.w; height: 1
        centerX: 0.74 * decoration.w; centerY: 0.26 * decoration.h
        rotation: -18
        Rectangle { anchors.fill: parent; radius: 0.5; color: Qt.rgba(1, 1, 1, 0.05) }
    }
    Placed {
        width: 4; height: 4
        centerX: 0.76 * decoration.w; centerY: 0.30 * decoration.h
        Rectangle { anchors.fill: parent; radius: 2; color: Theme.withOpacity(Theme.palette.mint, 0.55) }
    }
    Placed {
        width: 3; height: 3
        centerX: 0.53 * decoration.w; centerY: 0.16 * decoration.h
        Rectangle { anchors.fill: parent; radius: 1.5; color: Theme.withOpacity(Theme.palette.violet, 0.55) }
    }
}
