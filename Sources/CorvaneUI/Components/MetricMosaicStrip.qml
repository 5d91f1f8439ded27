import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A row of equal metric cards: glyph, caption, large figure (shrinking to 60 % before it is cut)
// and a one-line detail. `items`: [{label, value, detail, icon, accent}, ...]; never wraps. `accent`
// is a colour or a theme token {group, name}; a token follows the appearance inside each cell, so
// the list need not be rebuilt (and its cells remade) when the appearance changes.
Item {
    id: strip

    property var items: []
    readonly property int count: items.length
    readonly property real cellWidth: count > 0 ? (width - 12 * (count - 1)) / count : 0

    Layout.fillWidth: true
    implicitWidth: count * 180 + 12 * Math.max(0, count - 1)
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 12

        Repeater {
            model: strip.items
            delegate: MosaicCard {
                id: mosaicCell
                required property var modelData
                readonly property color tint: modelData.accent && modelData.accent.group !== undefined
                                              ? Theme[modelData.accent.group][modelData.accent.name] : modelData.accent
                objectName: "mosaicCell"
                width: strip.cellWidth
                height: Math.max(118, cell.implicitHeight + 24)
                accent: tint
                cornerRadius: 16
                interactive: false

                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label
                Accessible.description: Metrics.metricMosaicAccessibilityValue(modelData.value, modelData.detail)

                ColumnLayout {
                    id: cell
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 4
                        GradientGlyph { symbol: mosaicCell.modelData.icon; accent: mosaicCell.tint; size: 28 }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.value
                        textFormat: Text.PlainText
                        font: Theme.typo.mosaicMetric
                        color: Theme.ink.primary
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: Theme.typo.mosaicMetric.pointSize * 0.6
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.detail
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
}
