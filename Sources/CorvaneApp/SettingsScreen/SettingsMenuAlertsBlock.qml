import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The menu-bar agent's cards, alert kinds and thresholds: chip grids and stepper rows that edit the
// settings copy; the agent reads them from the file after the next save.
SettingsBlock {
    id: block

    property var alerts: ({})
    property var viewModel: null
    // Screens (or the tests' stand-in), which takes the threshold steps.
    property var screens: null

    objectName: "settingsMenuAlerts"
    header: alerts.header ?? ({})
    accent: Theme.palette.amber
    cardSpacing: 16
    cardTopPadding: 16
    cardBottomPadding: 16

    component SettingGroup: ColumnLayout {
        property string title
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8
        Text {
            text: parent.title
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
        }
    }

    SettingGroup {
        title: "Visible monitors"
        SettingsChipGrid {
            chips: block.alerts.monitors ?? []
            viewModel: block.viewModel
            minimumColumnWidth: 150
        }
    }
    SettingGroup {
        title: "Alert types"
        SettingsChipGrid {
            chips: block.alerts.alerts ?? []
            viewModel: block.viewModel
            minimumColumnWidth: 160
        }
    }
    SettingGroup {
        title: "Thresholds"
        GridLayout {
            id: thresholds
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((width + 12) / (260 + 12)))
            columnSpacing: 12
            rowSpacing: 12

            Repeater {
                model: block.alerts.thresholds ?? []

                Item {
                    id: row
                    required property var modelData
                    objectName: "threshold_" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 260
                    implicitHeight: rowLayout.implicitHeight + 24

                    ContinuousShape {
                        anchors.fill: parent
                        cornerRadius: 10
                        fillColor: Theme.surface.control
                    }
                    RowLayout {
                        id: rowLayout
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                Layout.fillWidth: true
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                font: Theme.typo.labelStrong
                                color: Theme.ink.primary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                objectName: "thresholdValue_" + row.modelData.key
                                text: row.modelData.valueText
                                textFormat: Text.PlainText
                                font: Theme.typo.labelStrong
                                color: Theme.ink.secondary
                            }
                        }
                        NumberStepper {
                            objectName: "thresholdStepper_" + row.modelData.key
                            value: row.modelData.value
                            minimum: row.modelData.minimum
                            maximum: row.modelData.maximum
                            // The value is the line under the title; the stepper only speaks it.
                            valueText: ""
                            accessibleValue: row.modelData.valueText
                            accessibleName: row.modelData.title
                            onStepped: (value) => { if (block.screens) block.screens.setMenuThreshold(row.modelData.key, value) }
                        }
                    }
                }
            }
        }
    }
}
