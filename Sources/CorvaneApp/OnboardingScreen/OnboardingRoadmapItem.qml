import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A roadmap entry (also the ready step's tips): a brand symbol in a 16-point frame, then the title
// and a detail that wraps to as many lines as it needs.
RowLayout {
    id: item

    property string icon: "circle"
    property string title
    property string detail

    spacing: 8

    Item {
        Layout.preferredWidth: 16
        Layout.preferredHeight: glyph.implicitHeight
        Layout.alignment: Qt.AlignTop
        SymbolIcon {
            id: glyph
            anchors.horizontalCenter: parent.horizontalCenter
            name: item.icon
            pointSize: 12
            weight: Font.Medium
            color: Theme.palette.brand
            Accessible.ignored: true
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: item.title
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            text: item.detail
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.WordWrap
        }
    }
}
