import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The scheduled maintenance block over its own model (made once per block by the screens, or
// given by a test): one row per schedulable task with its frequency, switch, next and last run and,
// where the edition runs tasks, "Run now"; then the run message and the edition's note. The model
// reloads each time the block comes on screen.
SettingsBlock {
    id: block

    property var screens: null
    property var schedulingModel: null
    readonly property var scheduling: schedulingModel ? schedulingModel.presentation : ({})
    readonly property var rows: scheduling.rows ?? []

    objectName: "settingsScheduling"
    header: scheduling.header ?? ({})
    accent: Theme.palette.mint
    cardTopPadding: 4
    cardBottomPadding: 4
    trailing: Component {
        Text {
            objectName: "schedulingDueBadge"
            text: block.scheduling.dueText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.labelStrong
            color: block.scheduling.dueHighlighted ? Theme.palette.brand : Theme.ink.tertiary
            Accessible.name: block.scheduling.dueLabel ?? ""
        }
    }

    Component.onCompleted: {
        if (!schedulingModel && screens && screens.makeSchedulingSettingsModel) schedulingModel = screens.makeSchedulingSettingsModel()
        else if (schedulingModel) schedulingModel.reload()
    }
    onVisibleChanged: if (visible && schedulingModel) schedulingModel.reload()

    Repeater {
        model: block.rows

        ColumnLayout {
            id: row
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0

            ColumnLayout {
                objectName: "scheduleRow_" + row.modelData.id
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            font: Theme.typo.body
                            color: Theme.ink.primary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.explanation
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.typo.label
                            color: Theme.ink.secondary
                        }
                    }
                    SegmentedPicker {
                        objectName: "scheduleFrequency_" + row.modelData.id
                        Layout.preferredWidth: 220
                        options: block.scheduling.frequencies ?? []
                        currentValue: row.modelData.frequency
                        accessibleName: row.modelData.frequencyLabel
                        accessibleHint: row.modelData.frequencyHint
                        onActivated: (value) => { if (block.schedulingModel) block.schedulingModel.setFrequency(row.modelData.id, value) }
                    }
                    SettingSwitch {
                        objectName: "scheduleSwitch_" + row.modelData.id
                        checked: row.modelData.enabled
                        accessibleName: row.modelData.switchLabel
                        accessibleHint: row.modelData.switchHint
                        onToggled: (on) => { if (block.schedulingModel) block.schedulingModel.setEnabled(row.modelData.id, on) }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Text {
                        objectName: "scheduleNextRun_" + row.modelData.id
                        text: row.modelData.nextRunText
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                    }
                    Text {
                        objectName: "scheduleLastRun_" + row.modelData.id
                        visible: row.modelData.lastRunText !== ""
                        Layout.fillWidth: true
                        text: row.modelData.lastRunText
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: row.modelData.lastRunFailed ? Theme.palette.danger : Theme.ink.tertiary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    GhostButton {
                        objectName: "scheduleRunNow_" + row.modelData.id
                        visible: block.scheduling.showsRunNow ?? false
                        enabled: !row.modelData.running
                        text: row.modelData.runTitle
                        Accessible.name: row.modelData.runLabel
                        Accessible.description: row.modelData.runHint
                        onClicked: if (block.schedulingModel) block.schedulingModel.runNow(row.modelData.id)
                    }
                }
            }
            Hairline {
                visible: row.index < block.rows.length - 1
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }
        }
    }
    Hairline {
        Layout.leftMargin: 16
        Layout.rightMargin: 16
    }
    ColumnLayout {
        objectName: "schedulingNote"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 8
        Text {
            objectName: "schedulingRunMessage"
            visible: text !== ""
            Layout.fillWidth: true
            text: block.scheduling.runMessage ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.typo.label
            color: Theme.ink.secondary
            Accessible.name: block.scheduling.runMessageLabel ?? ""
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: callout.implicitHeight + 20
            Accessible.role: Accessible.StaticText
            Accessible.name: (block.scheduling.editionNote ?? "") + " " + (block.scheduling.exclusionNote ?? "")
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 8
                fillColor: Theme.surface.control
            }
            RowLayout {
                id: callout
                x: 12
                y: 10
                width: parent.width - 24
                spacing: 8
                SymbolIcon {
                    objectName: "schedulingCalloutSymbol"
                    Layout.alignment: Qt.AlignTop
                    name: block.scheduling.calloutSymbol ?? "clock.arrow.circlepath"
                    pointSize: 12
                    weight: Font.Medium
                    color: Theme.palette.amber
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: block.scheduling.editionNote ?? ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                    }
                    Text {
                        objectName: "schedulingExclusionNote"
                        Layout.fillWidth: true
                        text: block.scheduling.exclusionNote ?? ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                    }
                }
            }
        }
    }
}
