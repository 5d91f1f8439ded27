import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A warning of the uninstall review: symbol, title and a detail that wraps, on a tinted card in
// the energy tone; read as one element.
Item {
    id: row

    property string symbol
    property string title
    property string detail
    readonly property color tone: Theme.palette.energy

    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + detail

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 8
        fillColor: Theme.withOpacity(row.tone, 0.1)
        strokeColor: Theme.withOpacity(row.tone, 0.26)
        strokeWidth: 1
    }
    RowLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: row.symbol
            pointSize: 12
            weight: Font.Medium
            color: row.tone
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
    }
}
