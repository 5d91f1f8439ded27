import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A one-line notice under the popover's header: a tinted symbol and a wrapping text on the inset
// surface, outlined by a hairline.
Item {
    id: root

    property string icon
    property string text
    property color tint: Theme.ink.tertiary

    implicitHeight: row.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 6
        fillColor: Theme.surface.inset
        strokeColor: Theme.surface.hairline
        strokeWidth: 1
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 14
            implicitHeight: symbol.implicitHeight
            SymbolIcon {
                id: symbol
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.icon
                color: root.tint
                pointSize: 11
                Accessible.ignored: true
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: root.text
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
