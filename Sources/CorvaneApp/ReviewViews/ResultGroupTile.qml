import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One card of the results list's grouped overview: the module's tile, the group's title and detail,
// the disposition pill, and its item count and size. Passive: no action, no hover. Everything comes
// from `tile` (a presenter's group tile); titles and details are outside data, shown as plain text.
Panel {
    id: card

    property var tile: ({})

    padded: false
    implicitHeight: Math.max(108, content.implicitHeight + 24)
    Accessible.role: Accessible.StaticText
    Accessible.name: tile.accessibilityLabel ?? ""
    Accessible.description: (tile.accessibilityValue ?? "") + ". " + (tile.accessibilityHint ?? "")

    component GroupMetric: ColumnLayout {
        property string label
        property string value
        spacing: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: label
        Accessible.description: value
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font: Theme.typo.eyebrow
            color: Theme.ink.tertiary
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Text {
            Layout.maximumWidth: card.width / 2 - 24
            text: parent.value
            textFormat: Text.PlainText
            font: Theme.typo.metric
            color: Theme.ink.primary
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.typo.metric.pointSize * 0.7
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ModuleIconTile {
                Layout.alignment: Qt.AlignTop
                module: card.tile.module ?? "clean"
                size: 32
            }
            // A positioner: the title's wrapped height reaches the card at once, so the detail and
            // the figures below never draw over it (a layout kept the height of a wider pass).
            Column {
                Layout.fillWidth: true
                // As wide as its texts would like, as a layout column would ask.
                Layout.preferredWidth: Math.max(tileTitle.implicitWidth, tileDetail.implicitWidth)
                Layout.alignment: Qt.AlignTop
                spacing: 2
                Text {
                    id: tileTitle
                    objectName: "groupTileTitle"
                    width: parent.width
                    text: card.tile.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    id: tileDetail
                    objectName: "groupTileDetail"
                    width: parent.width
                    text: card.tile.detail ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
            Pill {
                Layout.alignment: Qt.AlignTop
                text: card.tile.pillLabel ?? ""
                tone: card.tile.pillTone ?? "neutral"
            }
        }
        RowLayout {
            objectName: "groupTileMetrics"
            Layout.fillWidth: true
            spacing: 12
            GroupMetric {
                label: "Items"
                value: card.tile.itemsText ?? ""
            }
            GroupMetric {
                label: "Size"
                value: card.tile.sizeText ?? ""
            }
            Item { Layout.fillWidth: true }
        }
    }
}
