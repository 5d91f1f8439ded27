import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The one-point divider: as wide as its container offers.
Rectangle {
    implicitHeight: 1
    height: 1
    Layout.fillWidth: true
    color: Theme.surface.hairline
}
