import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The freshness of one protection database: symbol, title and freshness pill, version and item
// count, and the freshness message. `tile` is the presenter's map.
Panel {
    id: root

    property var tile: ({})

    padded: false
    Accessible.role: Accessible.StaticText
    Accessible.name: (tile.title ?? "") + ", " + (tile.accessibilityValue ?? "")
    Accessible.description: tile.message ?? ""

    Item {
        anchors.fill: parent
        implicitWidth: tileColumn.implicitWidth + 32
        implicitHeight: Math.max(100, tileColumn.implicitHeight + 32)

        ColumnLayout {
            id: tileColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                SymbolIcon {
                    name: root.tile.symbol ?? "checkmark.shield"
                    pointSize: 13
                    weight: Font.Medium
                    color: Theme.palette.brand
                    Accessible.ignored: true
                }
                Text {
                    text: root.tile.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                }
                Item { Layout.fillWidth: true }
                Pill {
                    objectName: "databaseFreshness"
                    text: root.tile.freshnessLabel ?? ""
                    tone: root.tile.freshnessTone ?? "brand"
                }
            }
            RowLayout {
                spacing: 12
                Text {
                    text: root.tile.versionText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mono
                    color: Theme.ink.secondary
                }
                Text {
                    text: root.tile.itemsText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mono
                    color: Theme.ink.secondary
                }
            }
            Text {
                Layout.fillWidth: true
                text: root.tile.message ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
