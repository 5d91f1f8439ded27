import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One command-line or editor AI cache: symbol square (energy when it holds prompts or workspace
// state, else brand), name, size and role, the pill, the wipe prompt or reason and the path. No
// buttons; read as one element. `tile` is the presenter's map.
Panel {
    id: root

    property var tile: ({})
    readonly property bool promptOrWorkspace: tile.promptOrWorkspace ?? false

    padded: false
    implicitHeight: Math.max(162, column.implicitHeight + 32)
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
                symbol: root.tile.icon ?? "terminal"
                fill: root.promptOrWorkspace ? Theme.palette.energySoft : Theme.palette.brandSoft
                tint: root.promptOrWorkspace ? Theme.palette.energy : Theme.palette.brand
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: root.tile.displayName ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: root.tile.sizeLine ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Theme.typo.label.pointSize * 0.8
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
            Pill {
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 8
                text: root.tile.pill ?? ""
                tone: root.tile.pillTone ?? "brand"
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
            maximumLineCount: 4
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.path ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.tertiary
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Accessible.ignored: true
        }
    }
}
