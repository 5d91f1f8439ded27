import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One finding of the ask-before-wipe queue: symbol, name, size and category, the safety pill, the
// purge step or reason, the path, and the two buttons, which hand the finding to `panelModel`
// (reveal, or the confirmation of its action). `tile` is the presenter's map.
Panel {
    id: root

    property var tile: ({})
    property var panelModel: null

    padded: false
    implicitHeight: Math.max(190, column.implicitHeight + 32)
    Accessible.role: Accessible.Grouping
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
            ModuleIconTile {
                Layout.alignment: Qt.AlignTop
                module: "localAI"
                icon: root.tile.icon ?? "externaldrive"
                size: 38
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
                }
            }
            Pill {
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 8
                text: root.tile.safetyLabel ?? ""
                tone: root.tile.safetyTone ?? "brand"
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.detail ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: root.tile.path ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.tertiary
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        RowLayout {
            spacing: 8
            GhostButton {
                objectName: "localAIReveal"
                text: "Reveal"
                symbol: "folder"
                enabled: root.tile.revealEnabled ?? false
                Accessible.name: root.tile.revealAccessibilityLabel ?? ""
                Accessible.description: root.tile.revealAccessibilityHint ?? ""
                onClicked: if (root.panelModel) root.panelModel.revealCandidate(root.tile.candidateID)
            }
            PrimaryButton {
                objectName: "localAIPrimary"
                text: root.tile.primaryTitle ?? ""
                symbol: root.tile.primarySymbol ?? "trash"
                tone: root.tile.primaryTone ?? "energy"
                enabled: root.tile.primaryEnabled ?? false
                Accessible.name: root.tile.primaryAccessibilityLabel ?? ""
                Accessible.description: root.tile.primaryAccessibilityHint ?? ""
                onClicked: if (root.panelModel) root.panelModel.requestTrash(root.tile.candidateID)
            }
        }
    }
}
