import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The protection databases: one row per status card (glyph, title, freshness pill, then version,
// size and dates), and a refresh in the heading that rereads them without saving.
SettingsBlock {
    id: block

    property var database: ({})
    property var viewModel: null

    objectName: "settingsDatabase"
    header: database.header ?? ({})
    accent: Theme.palette.brand
    trailing: Component {
        QuietButton {
            objectName: "databaseRefresh"
            text: block.database.refresh ? block.database.refresh.title : ""
            Accessible.name: block.database.refresh ? block.database.refresh.accessibilityLabel : ""
            Accessible.description: block.database.refresh ? block.database.refresh.accessibilityHint : ""
            onClicked: if (block.viewModel) block.viewModel.refreshDatabaseStatus()
        }
    }

    Repeater {
        model: block.database.rows ?? []

        ColumnLayout {
            id: entry
            required property var modelData
            objectName: "databaseRow_" + modelData.id
            Layout.fillWidth: true
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    GradientGlyph {
                        symbol: entry.modelData.symbol
                        accent: Theme[entry.modelData.symbolColor.group][entry.modelData.symbolColor.name]
                        size: 28
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                        elide: Text.ElideRight
                    }
                    Pill {
                        text: entry.modelData.pillText
                        tone: entry.modelData.pillTone
                        Accessible.description: entry.modelData.pillHint
                    }
                }
                RowLayout {
                    Layout.leftMargin: 36
                    spacing: 12
                    Repeater {
                        model: entry.modelData.details
                        Text {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: Theme.ink.tertiary
                        }
                    }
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
