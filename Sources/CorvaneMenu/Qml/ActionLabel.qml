import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The label of a quick-action button: symbol and title (at most two lines, shrinking a little
// before it is cut) in the colour the button's style gives.
Item {
    id: root

    property string icon
    property string title
    property color color: Theme.ink.primary

    implicitWidth: row.implicitWidth + 24
    implicitHeight: Math.max(30, row.implicitHeight + 18)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 8
        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: root.icon
            color: root.color
            pointSize: 11
            weight: Font.Medium
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.title
            textFormat: Text.PlainText
            font: Theme.typo.control
            color: root.color
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.typo.control.pointSize * 0.9
            Accessible.ignored: true
        }
    }
}
