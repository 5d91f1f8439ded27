import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One provider's totals: name, count and size, the privacy pill, its largest finding, the
// recommended purge step and up to three category pills. `tile` is the presenter's map; read as
// one element.
Panel {
    id: root

    property var tile: ({})

    padded: false
    implicitHeight: Math.max(156, column.implicitHeight + 32)
    Accessible.role: Accessible.StaticText
    Accessible.name: (tile.accessibilityLabel ?? "") + ", " + (tile.accessibilityValue ?? "")
    Accessible.description: tile.accessibilityHint ?? ""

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
                symbol: "cpu"
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: root.tile.provider ?? ""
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
                visible: root.tile.showsPrivacy ?? false
                text: "Privacy"
                tone: "energy"
                Accessible.ignored: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.largestLine ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.tertiary
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.action ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Row {
            visible: (root.tile.categoryPills ?? []).length > 0
            spacing: 6
            Repeater {
                model: root.tile.categoryPills ?? []
                delegate: Pill {
                    required property string modelData
                    text: modelData
                    tone: "soft"
                    Accessible.ignored: true
                }
            }
        }
    }
}
