import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One guided tool (or flow) of a module: glyph, name, kind pill and purpose on an accent card; a
// tool shows the "opens" arrow and lifts on hover. The tile has no action of its own: the grid
// wraps it in a button. `tile` is the presenter's map.
MosaicCard {
    id: root

    property var tile: ({})
    property color tileAccent: Theme.palette.brand
    readonly property bool isTool: (tile.kind ?? "tool") === "tool"

    accent: tileAccent
    cornerRadius: 16
    interactive: isTool
    implicitHeight: Math.max(128, tileColumn.implicitHeight + 28)
    Accessible.role: Accessible.StaticText
    Accessible.name: tile.title ?? ""
    Accessible.description: tile.detail ?? ""

    ColumnLayout {
        id: tileColumn
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GradientGlyph {
                Layout.alignment: Qt.AlignTop
                symbol: root.tile.icon ?? "circle"
                accent: root.tileAccent
                size: 38
            }
            // Placed by hand rather than by a layout: a layout can keep the height a wrapping title
            // had at an earlier width, which drops the pill onto the purpose text below.
            Item {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                implicitHeight: kindPill.y + kindPill.implicitHeight
                Text {
                    id: tileTitle
                    objectName: "workflowTileTitle"
                    width: parent.width
                    text: root.tile.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Pill {
                    id: kindPill
                    y: tileTitle.height + 5
                    text: root.tile.kindPill ?? ""
                    tone: root.tile.kindTone ?? "brand"
                }
            }
            SymbolIcon {
                visible: root.isTool
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 3
                Layout.leftMargin: 12
                name: "arrow.up.right"
                pointSize: 9
                weight: Font.DemiBold
                color: Theme.ink.quaternary
                Accessible.ignored: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.detail ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
        }
        Item { Layout.fillHeight: true }
    }
}
