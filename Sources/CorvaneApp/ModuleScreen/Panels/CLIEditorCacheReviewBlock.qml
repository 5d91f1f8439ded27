import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The review of command-line and editor AI caches: a header with their number and total, a short
// explanation and a tile for each of the eight largest.
ColumnLayout {
    id: root

    property string trailingText
    property var tiles: []

    spacing: 12

    EyebrowHeader {
        Layout.topMargin: 12
        eyebrow: "Developer tools"
        title: "CLI & editor wipe review"
        trailing: Component {
            Text {
                text: root.trailingText
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
    }
    Text {
        Layout.fillWidth: true
        text: "Corvane separates AI coding caches from model storage and asks before wiping anything tied to prompts, workspace state, or active editor sessions."
        textFormat: Text.PlainText
        font: Theme.typo.body
        color: Theme.ink.secondary
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(metrics.lineSpacing) + 3
        FontMetrics {
            id: metrics
            font: Theme.typo.body
        }
    }
    TileGrid {
        id: cacheGrid
        Layout.fillWidth: true
        toolCards: true
        model: root.tiles
        delegate: CLIEditorCacheTile {
            required property var modelData
            objectName: "cliEditorCacheTile"
            width: cacheGrid.tileWidth
            tile: modelData
        }
    }
}
