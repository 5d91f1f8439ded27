import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The closing row: "Save settings" writes the whole copy; the outcome of the last save (a failure
// in the warning tone) beside it while there is one, and the large-file threshold at the end.
RowLayout {
    id: row

    property var save: ({})
    property var viewModel: null

    objectName: "settingsSaveRow"
    Layout.fillWidth: true

    PrimaryButton {
        objectName: "saveSettings"
        tone: "brand"
        text: row.save.button ? row.save.button.title : ""
        Accessible.name: row.save.button ? row.save.button.accessibilityLabel : ""
        Accessible.description: row.save.button ? row.save.button.accessibilityHint : ""
        onClicked: if (row.viewModel) row.viewModel.saveSettings()
    }
    Text {
        objectName: "settingsSaveMessage"
        visible: text !== ""
        Layout.fillWidth: true
        text: row.save.message ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: row.save.messageColor && row.save.messageColor.group ? Theme[row.save.messageColor.group][row.save.messageColor.name] : Theme.ink.secondary
        // Wraps: a settings file that could not be read is named with its whole path.
        wrapMode: Text.Wrap
    }
    Item {
        visible: (row.save.message ?? "") === ""
        Layout.fillWidth: true
    }
    Text {
        objectName: "largeFileCaption"
        text: row.save.caption ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
    }
}
