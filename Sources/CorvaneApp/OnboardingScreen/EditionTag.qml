import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A small capsule badge of the hero column: a symbol and a short title in white 0.72 on a white
// 0.08 capsule; a title longer than the badge is given is cut to one line.
Item {
    id: tag

    property string title
    property string icon: "circle"

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    Layout.maximumWidth: implicitWidth

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: height / 2
        fillColor: Qt.rgba(1, 1, 1, 0.08)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 4
        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: tag.icon
            pointSize: 9
            weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.72)
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: tag.title
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Qt.rgba(1, 1, 1, 0.72)
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
