import QtQuick
import QtQuick.Layouts
import Corvane.UI

// What the product sends and receives: one switch row per field, hairlines between them. Each
// switch edits its field of the settings copy and nothing else.
SettingsBlock {
    id: block

    property var privacy: ({})
    property var viewModel: null

    objectName: "settingsPrivacy"
    header: privacy.header ?? ({})
    accent: Theme.palette.sky
    cardTopPadding: 4
    cardBottomPadding: 4

    Repeater {
        model: block.privacy.rows ?? []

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
}
