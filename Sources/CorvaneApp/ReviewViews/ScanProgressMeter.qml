import QtQuick
import Corvane.UI

// A thin scan progress bar: a track and a bar in brand (warning while paused), never narrower than
// 4 points. `meter` is the presenter's meter (its fraction already clamped, NaN read as 0) and
// carries the spoken label and percentage. It does not animate by itself.
Item {
    id: meterItem

    property var meter: ({})

    implicitHeight: 7
    height: 7
    Accessible.role: Accessible.ProgressBar
    Accessible.name: meter.accessibilityLabel ?? ""
    Accessible.description: meter.accessibilityValue ?? ""

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Theme.surface.track
    }
    Rectangle {
        objectName: "meterBar"
        height: parent.height
        width: Math.max(parent.width * (meterItem.meter.fraction ?? 0), 4)
        radius: 4
        color: Theme.palette[meterItem.meter.barColor ?? "brand"]
    }
}
