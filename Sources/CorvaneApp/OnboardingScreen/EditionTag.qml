import QtQuick
import Corvane.UI

// A small capsule badge of the hero column: a symbol and a short title in white 0.72 on a white
// 0.08 capsule; the title keeps to one line.
Item {
    id: tag

    property string title
    property string icon: "circle"

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: height / 2
        fillColor: Qt.rgba(1, 1, 1, 0.08)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: tag.icon
            pointSize: 9
            weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.72)
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, tag.width - 16 - 13))
            text: tag.title
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Qt.rgba(1, 1, 1, 0.72)
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
