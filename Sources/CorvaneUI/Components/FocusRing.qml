import QtQuick
import Corvane.UI

// The keyboard-focus outline of the form controls: a ring in the brand tint drawn just outside the
// item it is placed in, following that item's corner radius. Shown only while `shown`.
ContinuousShape {
    id: ring

    property bool shown: false
    property real controlRadius: Theme.radius.control
    readonly property var look: Metrics.focusRing()

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -(look.offset + look.width)
    cornerRadius: controlRadius + look.offset + look.width
    strokeColor: Theme[look.color.group][look.color.name]
    strokeWidth: look.width
    visible: shown
    Accessible.ignored: true
}
