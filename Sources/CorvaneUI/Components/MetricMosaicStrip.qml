import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A row of equal metric cards: glyph, caption, large figure (shrinking to 60 % before it is cut)
// and a one-line detail. `items`: [{label, value, detail, icon, accent}, ...]; never wraps. `accent`
// is a colour or a theme token {group, name, opacity (optional)}; a token follows the appearance
// inside each cell, so the list need not be rebuilt (and its cells remade) when the appearance
// changes. Cells are made per position, not per list: a new list of the same length (a live page
// republishing its figures, or a caller's list holding resolved colours after an appearance
// change) updates the cells in place, so their shadows are never discarded and made again.
Item {
    id: strip

    property var items: []
    readonly property int count: items.length
    // What a cell shows for a moment while a shorter list is taking its place.
    readonly property var blank: ({ label: "", value: "", detail: "", icon: "circle", accent: "transparent" })
    readonly property real cellWidth: count > 0 ? (width - 12 * (count - 1)) / count : 0

    Layout.fillWidth: true
    implicitWidth: count * 180 + 12 * Math.max(0, count - 1)
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 12

        Repeater {
            model: strip.count
            delegate: MosaicCard {
                id: mosaicCell
                required property int index
                readonly property var modelData: strip.items[index] ?? strip.blank
                readonly property var token: modelData.accent && modelData.accent.group !== undefined ? modelData.accent : null
                readonly property color tint: token ? Theme.withOpacity(Theme[token.group][token.name], token.opacity ?? 1)
                                                    : modelData.accent
                objectName: "mosaicCell"
                width: strip.cellWidth
                height: Math.max(118, cell.implicitHeight + 24)
                accent: tint
                cornerRadius: 16
                interactive: false
                // The figures sit 12 points inside the corners, and a live page changes them often.
                clipsContent: false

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
