import QtQuick

// The used share of the disk as a thin capsule over its track (as the app's disk bar fills it),
// and the free amount below. `bar` is the presenter's map: the fill's width and tone are already
// decided (none, or at least 3 points).
Column {
    id: root

    property var bar: ({})
    property real pointFactor: 0.75
    property string fontFamily: "Inter"

    spacing: 2
    width: bar.width || 0

    Accessible.role: Accessible.Indicator
    Accessible.name: bar.accessibilityLabel || ""
    Accessible.description: bar.accessibilityValue || ""

    Item {
        width: root.width
        height: root.bar.height || 5

        Rectangle {
            objectName: "barTrack"
            anchors.fill: parent
            radius: height / 2
            color: root.bar.track || "transparent"
            antialiasing: true
        }
        Rectangle {
            objectName: "barFill"
            visible: root.bar.showsFill === true && width > 0
            width: root.bar.fillWidth || 0
            height: parent.height
            radius: Math.min(width, height) / 2
            color: root.bar.fill || "transparent"
            antialiasing: true
        }
    }

    Text {
        objectName: "barCaption"
        width: root.width
        text: root.bar.caption || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: root.bar.captionColor || "black"
        font.family: root.fontFamily
        font.pointSize: 10 * root.pointFactor
    }
}
