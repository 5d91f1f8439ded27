import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The one-pass scan's depth: the current depth's label beside a segmented picker that edits the
// settings copy only (the saving depth operation is not called; the next save stores it).
SettingsBlock {
    id: block

    property var depth: ({})
    property var viewModel: null
    readonly property var picker: depth.picker ?? ({})

    objectName: "settingsDepth"
    header: depth.header ?? ({})
    accent: Theme.palette.brand

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 12

        GradientGlyph {
            symbol: block.depth.symbol ?? "speedometer"
            accent: Theme.palette.brand
            size: 36
        }
        Text {
            objectName: "depthLabel"
            Layout.fillWidth: true
            text: block.depth.label ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        SegmentedPicker {
            objectName: "depthPicker"
            Layout.leftMargin: 12
            Layout.preferredWidth: 320
            options: block.picker.choices ?? []
            currentValue: block.picker.currentValue
            accessibleName: block.picker.accessibilityLabel ?? ""
            accessibleHint: block.picker.accessibilityHint ?? ""
            onActivated: (value) => { if (block.viewModel) block.viewModel.editSetting(block.depth.key, value) }
        }
    }
}
