import QtQuick
import QtQuick.Layouts
import Corvane.UI
import "MenuTone.js" as Tone

// One live monitor: its symbol tile, title and headline value, a line of detail and, for monitors
// with a metric, the sparkline of its recent samples. Read as one element (title, value, detail
// and the trend).
Item {
    id: root

    // {id, symbol, tint, title, value, valueColor, detail, hasGraph, graph, accessibilityText}
    property var row: ({})

    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: row.accessibilityText ?? ""

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 10
        fillColor: Theme.surface.panelRaised
        strokeColor: Theme.surface.hairline
        strokeWidth: 1
    }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        MenuIconTile {
            Layout.alignment: Qt.AlignTop
            symbol: root.row.symbol ?? "circle"
            tint: Tone.color(Theme, root.row.tint, Theme.palette.brand)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    text: root.row.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    // Room for "11.49 GiB used of 23.54 GiB" beside the title on one line.
                    Layout.maximumWidth: 196
                    text: root.row.value ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.control
                    color: Tone.color(Theme, root.row.valueColor, Theme.ink.primary)
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
            Text {
                Layout.fillWidth: true
                text: root.row.detail ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            MenuMonitorGraphView {
                Layout.topMargin: 4
                visible: root.row.hasGraph ?? false
                graph: root.row.graph ?? ({})
            }
        }
    }
}
