import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The local AI module's management panel, below the module's header and scan controls: provider
// count, four statistics, the storage map, the ask-before-wipe queue, the provider tiles and, when
// there are any, the review of command-line and editor caches. Everything shown comes from the
// panel's publisher, which the screens' objects make for this view; the panel changes nothing itself.
ColumnLayout {
    id: root
    objectName: "localAIBlock"

    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    // Made once for this view; QML owns it. A stand-in without a panel shows nothing.
    readonly property var panelModel: screens && typeof screens.makeLocalAIPanelModel === "function"
                                      ? screens.makeLocalAIPanelModel() : null
    readonly property var panel: panelModel ? panelModel.presentation : ({})

    spacing: 12

    EyebrowHeader {
        eyebrow: "Local AI map"
        title: "Provider storage & purge plan"
        trailing: Component {
            Text {
                objectName: "localAIProviderCount"
                text: root.panel.providerCountText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
    }
    StatStrip {
        items: root.panel.stats ?? []
    }
    LocalAIVisualMapPanel {
        Layout.fillWidth: true
        map: root.panel.map ?? ({})
    }
    LocalAIReviewQueueBlock {
        Layout.fillWidth: true
        trailingText: root.panel.queueTrailing ?? ""
        tiles: root.panel.queue ?? []
        panelModel: root.panelModel
    }
    TileGrid {
        id: providerGrid
        Layout.fillWidth: true
        toolCards: true
        model: root.panel.providerTiles ?? []
        delegate: LocalAIProviderTile {
            required property var modelData
            objectName: "localAIProviderTile"
            width: providerGrid.tileWidth
            tile: modelData
        }
    }
    CLIEditorCacheReviewBlock {
        Layout.fillWidth: true
        visible: root.panel.showsCacheReview ?? false
        trailingText: root.panel.cacheTrailing ?? ""
        tiles: root.panel.cacheTiles ?? []
    }
}
