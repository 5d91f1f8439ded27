import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A tool of the library or of the recently launched ones: its module's icon tile, the finding
// badge of its module (only when there are findings), an arrow, and the tool's name. Display only:
// the tools page wraps it in a button that carries the action and the accessibility texts.
MosaicCard {
    id: tile

    property string module: "clean"
    property string title
    property real findingCount: 0
    property real iconSize: 30
    property real minimumHeight: 88
    property color arrowColor: Theme.palette.brand

    accent: (Theme.modules[module] ?? Theme.modules.fallback).accent
    cornerRadius: 16
    interactive: true
    implicitHeight: Math.max(minimumHeight, column.implicitHeight + 24)
    Accessible.ignored: true

    ColumnLayout {
        id: column
        x: 12; y: 12
        width: tile.width - 24
        height: tile.height - 24
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ModuleIconTile { Layout.alignment: Qt.AlignTop; module: tile.module; size: tile.iconSize }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Item {
                objectName: "findingBadge"
                Layout.alignment: Qt.AlignTop
                visible: tile.findingCount >= 1
                implicitWidth: badge.implicitWidth + 14
                implicitHeight: badge.implicitHeight + 4
                ContinuousShape { anchors.fill: parent; cornerRadius: height / 2; fillColor: Theme.palette.energySoft }
                Text { id: badge; anchors.centerIn: parent; text: String(tile.findingCount); textFormat: Text.PlainText; font: Theme.typo.labelStrong; color: Theme.palette.energy }
            }
            SymbolIcon { Layout.alignment: Qt.AlignTop; name: "arrow.up.right"; pointSize: 10; weight: Font.DemiBold; color: tile.arrowColor }
        }
        Item { Layout.fillHeight: true }
        Text {
            Layout.fillWidth: true
            text: tile.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
        }
    }
}
