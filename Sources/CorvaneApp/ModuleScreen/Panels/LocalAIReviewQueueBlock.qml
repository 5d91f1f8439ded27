import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The ask-before-wipe queue: a header with the number shown and one action tile per queued finding.
ColumnLayout {
    id: root

    property string trailingText
    property var tiles: []
    property var panelModel: null

    spacing: 12

    EyebrowHeader {
        eyebrow: "Review queue"
        title: "Ask before wipe"
        trailing: Component {
            Text {
                text: root.trailingText
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
    }
    TileGrid {
        id: queueGrid
        Layout.fillWidth: true
        visible: root.tiles.length > 0
        toolCards: true
        model: root.tiles
        delegate: LocalAICandidateActionTile {
            required property var modelData
            objectName: "localAIActionTile"
            width: queueGrid.tileWidth
            tile: modelData
            panelModel: root.panelModel
        }
    }
}
