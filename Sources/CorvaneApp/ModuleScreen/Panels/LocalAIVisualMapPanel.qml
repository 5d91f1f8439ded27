import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The local AI storage map: a header with the provider count and total, then on one panel the bar
// of artefact types over all providers with its legend, and a tile for each of the largest
// providers. `map` is the presenter's map; colours arrive as theme references or fixed colours.
ColumnLayout {
    id: root

    property var map: ({})
    readonly property var segments: coloured(map.segments ?? [])

    // "palette.brand" -> Theme.palette.brand; "#rrggbb" stays as it is.
    function colour(reference) {
        if (reference.startsWith("#")) return reference
        const parts = reference.split(".")
        return Theme[parts[0]][parts[1]]
    }
    function coloured(segments) {
        return segments.map(s => ({ label: s.label, weight: s.weight, tone: colour(s.color) }))
    }

    spacing: 12

    EyebrowHeader {
        eyebrow: "Visual map"
        title: "Providers by artifact type"
        trailing: Component {
            Text {
                text: root.map.trailing ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
    }

    Panel {
        Layout.fillWidth: true
        padded: false
        implicitHeight: body.implicitHeight + 32

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            TreemapBar {
                objectName: "localAICategoryBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 42
                visible: root.segments.length > 0
                segments: root.segments
                Accessible.name: "Local AI storage by artifact type"
            }
            TileGrid {
                id: legendGrid
                Layout.fillWidth: true
                visible: root.segments.length > 0
                rowSpacing: 8
                model: root.map.legend ?? []
                delegate: LocalAIMapLegendRow {
                    required property var modelData
                    width: legendGrid.tileWidth
                    row: modelData
                    swatch: root.colour(modelData.color)
                }
            }
            TileGrid {
                id: mapTileGrid
                Layout.fillWidth: true
                visible: (root.map.tiles ?? []).length > 0
                toolCards: true
                model: root.map.tiles ?? []
                delegate: LocalAIMapProviderTile {
                    required property var modelData
                    objectName: "localAIMapTile"
                    width: mapTileGrid.tileWidth
                    tile: modelData
                    segments: root.coloured(modelData.segments)
                }
            }
        }
    }
}
