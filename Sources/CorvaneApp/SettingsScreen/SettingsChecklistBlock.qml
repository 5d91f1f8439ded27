import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The permission checklist: "NN% ready" with a progress bar in the heading, one row per report
// item (status glyph, title, status pill and, where the item needs attention, its repair button),
// and the outcome of the last repair under the card.
SettingsBlock {
    id: block

    property var checklist: ({})
    property var viewModel: null

    objectName: "settingsChecklist"
    header: checklist.header ?? ({})
    accent: Theme.palette.brand
    footer: checklist.repairMessage ?? ""
    trailing: Component {
        RowLayout {
            spacing: 8
            Text {
                objectName: "checklistReady"
                Layout.alignment: Qt.AlignVCenter
                text: block.checklist.readyText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: block.checklist.readyColor && block.checklist.readyColor.group ? Theme[block.checklist.readyColor.group][block.checklist.readyColor.name]
                                                  : Theme.palette.brand
            }
            BrandProgressBar {
                Layout.alignment: Qt.AlignVCenter
                value: block.checklist.progress ?? 0
                barWidth: 96
            }
        }
    }

    Repeater {
        model: block.checklist.rows ?? []

        ColumnLayout {
            id: entry
            required property var modelData
            objectName: "permissionRow_" + modelData.id
            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 12

                GradientGlyph {
                    symbol: entry.modelData.symbol
                    accent: Theme[entry.modelData.symbolColor.group][entry.modelData.symbolColor.name]
                    size: 32
                }
                Text {
                    Layout.fillWidth: true
                    text: entry.modelData.title
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Pill {
                    Layout.leftMargin: 12
                    text: entry.modelData.pillText
                    tone: entry.modelData.pillTone
                    Accessible.description: entry.modelData.pillHint
                }
                GhostButton {
                    objectName: "repairButton_" + entry.modelData.id
                    visible: entry.modelData.hasRepair
                    text: entry.modelData.repair.title
                    Accessible.name: entry.modelData.repair.accessibilityLabel
                    Accessible.description: entry.modelData.repair.accessibilityHint
                    onClicked: if (block.viewModel) block.viewModel.repairPermission(entry.modelData.id)
                }
            }
            Hairline {
                visible: entry.modelData.dividerAfter
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }
        }
    }
}
