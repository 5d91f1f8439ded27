import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One provider of the map: name, count and size, the purge-policy pill, the bar of its artefact
// types, its largest finding and the command and privacy counts, on a faint brand glow from the top
// leading corner. `tile` is the presenter's map, `segments` its bar with colours resolved; read as
// one element.
Panel {
    id: root

    property var tile: ({})
    property var segments: []

    padded: false
    implicitHeight: Math.max(172, column.implicitHeight + 32)
    Accessible.role: Accessible.StaticText
    Accessible.name: (tile.accessibilityLabel ?? "") + ", " + (tile.accessibilityValue ?? "")
    Accessible.description: tile.accessibilityHint ?? ""

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 0
        fills: [{ type: "radial", center: Qt.point(0, 0), startRadius: 10, endRadius: 220,
                  stops: [[0, Theme.withOpacity(Theme.palette.brand, 0.055)], [1, "transparent"]] }]
    }
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            LocalAITileIcon {
                Layout.alignment: Qt.AlignTop
                symbol: "square.stack.3d.up"
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: root.tile.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: root.tile.countLine ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
            Pill {
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 8
                text: root.tile.purgePolicy ?? ""
                tone: root.tile.purgeTone ?? "soft"
                Accessible.ignored: true
            }
        }
        TreemapBar {
            objectName: "localAIProviderBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            visible: root.segments.length > 0
            segments: root.segments
            Accessible.name: root.tile.barAccessibilityLabel ?? ""
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.subtitle ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Row {
            spacing: 8
            visible: (root.tile.commandPill ?? "") !== "" || (root.tile.privatePill ?? "") !== ""
            Pill {
                visible: text !== ""
                text: root.tile.commandPill ?? ""
                tone: "brand"
                Accessible.ignored: true
            }
            Pill {
                visible: text !== ""
                text: root.tile.privatePill ?? ""
                tone: "energy"
                Accessible.ignored: true
            }
        }
    }
}
