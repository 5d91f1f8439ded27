import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The menu-bar agent: its monitor and login-item switches (edits of the copy, applied by the next
// save) and the login item's state as last read from disk, with a button that reads it again.
SettingsBlock {
    id: block

    property var monitor: ({})
    property var viewModel: null
    readonly property var loginItem: monitor.loginItem ?? ({})

    objectName: "settingsMenuMonitor"
    header: monitor.header ?? ({})
    accent: Theme.palette.sky

    Repeater {
        model: block.monitor.rows ?? []

        ColumnLayout {
            id: entry
            required property var modelData
            Layout.fillWidth: true
            spacing: 0
            SettingsToggleRow {
                row: entry.modelData
                onToggled: (on) => { if (block.viewModel) block.viewModel.editSetting(entry.modelData.key, on) }
            }
            Hairline {
                visible: entry.modelData.dividerAfter
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }
        }
    }

    RowLayout {
        objectName: "loginItemStatus"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 8
        PulseDot {
            size: 8
            color: block.loginItem.dotColor && block.loginItem.dotColor.group ? Theme[block.loginItem.dotColor.group][block.loginItem.dotColor.name]
                                            : Theme.palette.energy
        }
        Text {
            objectName: "loginItemMessage"
            Layout.fillWidth: true
            text: block.loginItem.text ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: block.loginItem.textColor && block.loginItem.textColor.group ? Theme[block.loginItem.textColor.group][block.loginItem.textColor.name]
                                             : Theme.palette.energy
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        QuietButton {
            objectName: "refreshLoginItem"
            text: block.monitor.refresh ? block.monitor.refresh.title : ""
            Accessible.name: block.monitor.refresh ? block.monitor.refresh.accessibilityLabel : ""
            Accessible.description: block.monitor.refresh ? block.monitor.refresh.accessibilityHint : ""
            onClicked: if (block.viewModel) block.viewModel.refreshMenuLoginItemState()
        }
    }
}
