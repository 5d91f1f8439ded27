import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The display locale: a pop-up of the catalogue's locales (a pick stores the resolved identifier
// in the settings copy) and three samples of the chosen locale: its own name, the date, a size.
SettingsBlock {
    id: block

    property var language: ({})
    property var viewModel: null
    readonly property var picker: language.picker ?? ({})

    objectName: "settingsLanguage"
    header: language.header ?? ({})
    accent: Theme.palette.violet

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GradientGlyph {
                symbol: block.language.symbol ?? "globe"
                accent: Theme.palette.violet
                size: 30
            }
            Text {
                Layout.fillWidth: true
                text: block.language.pickerTitle ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme.ink.primary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MenuPicker {
                objectName: "localePicker"
                Layout.preferredWidth: 320
                options: block.picker.choices ?? []
                currentValue: block.picker.currentValue
                accessibleName: block.picker.accessibilityLabel ?? ""
                accessibleValue: block.picker.accessibilityValue ?? ""
                onActivated: (value) => { if (block.viewModel) block.viewModel.editSetting(block.language.key, value) }
            }
        }

        RowLayout {
            spacing: 20
            Repeater {
                model: block.language.samples ?? []
                ColumnLayout {
                    id: sample
                    required property var modelData
                    spacing: 2
                    Text {
                        text: sample.modelData.label
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                    }
                    Text {
                        objectName: "localeSample_" + sample.modelData.label
                        text: sample.modelData.value
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                    }
                }
            }
        }
    }
}
