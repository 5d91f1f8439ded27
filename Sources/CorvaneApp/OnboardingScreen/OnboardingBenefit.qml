import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One promise of the welcome step: a gradient glyph and a one-line title on a panel. The detail is
// never drawn; it is the row's spoken hint.
Item {
    id: benefit

    property string icon: "circle"
    property color accent: Theme.palette.brand
    property string title
    property string detail

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: detail

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 16
        fillColor: Theme.surface.panel
        strokeColor: Theme.surface.hairline
        strokeWidth: 1
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        GradientGlyph {
            symbol: benefit.icon
            accent: benefit.accent
            size: 44
        }
        Text {
            Layout.fillWidth: true
            text: benefit.title
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
