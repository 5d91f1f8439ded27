import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// One list editor of the exclusions block: the title, a field with "Add" (disabled while the field
// holds only blanks; Return in the field adds as "Add" does), the reason under the field when its
// text was not added, then "None configured" or the entries in a lazy list,
// each on one line elided in the middle, with a remove button. The field edits the view model's
// half-typed entry named by `fieldProperty`; add and remove go to the view model. The entries are
// a model that follows each new presentation in place, so the list keeps its rows and position.
ColumnLayout {
    id: listEditor

    property var editor: ({})
    property var viewModel: null
    property string fieldProperty
    readonly property real rowHeight: 24

    SettingsEntryListModel {
        id: entryModel
        entries: listEditor.editor.entries ?? null
    }

    objectName: "listEditor_" + (listEditor.editor.key ?? "")
    Layout.fillWidth: true
    spacing: 6

    Text {
        text: listEditor.editor.title ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.bodyStrong
        color: Theme.ink.primary
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextInputField {
            objectName: "listField_" + (listEditor.editor.key ?? "")
            Layout.fillWidth: true
            placeholder: listEditor.editor.placeholder ?? ""
            accessibleName: listEditor.editor.title ?? ""
            text: listEditor.editor.fieldText ?? ""
            onEdited: (text) => { if (listEditor.viewModel) listEditor.viewModel[listEditor.fieldProperty] = text }
            onAccepted: listEditor.add()
        }
        GhostButton {
            objectName: "listAdd_" + (listEditor.editor.key ?? "")
            text: "Add"
            enabled: listEditor.editor.addEnabled ?? false
            Accessible.name: listEditor.editor.addAccessibilityLabel ?? ""
            Accessible.description: listEditor.editor.addAccessibilityHint ?? ""
            onClicked: listEditor.add()
        }
    }
    Text {
        objectName: "listFieldMessage_" + (listEditor.editor.key ?? "")
        visible: text !== ""
        Layout.fillWidth: true
        text: listEditor.editor.fieldMessage ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.palette.danger
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Text {
        objectName: "listEmpty_" + (listEditor.editor.key ?? "")
        visible: entryModel.count === 0
        text: "None configured"
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
    }
    ListView {
        id: list
        objectName: "listEntries_" + (listEditor.editor.key ?? "")
        visible: entryModel.count > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(entryModel.count, 10) * listEditor.rowHeight
        clip: true
        interactive: entryModel.count > 10
        boundsBehavior: Flickable.StopAtBounds
        model: entryModel
        reuseItems: true

        delegate: RowLayout {
            id: entryRow
            required property string entry
            width: ListView.view.width
            height: listEditor.rowHeight
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: entryRow.entry
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Item {
                objectName: "listRemove_" + entryRow.entry
                implicitWidth: removeIcon.implicitWidth + 8
                implicitHeight: listEditor.rowHeight
                Accessible.role: Accessible.Button
                Accessible.name: "Remove " + entryRow.entry
                Accessible.description: listEditor.editor.removeAccessibilityHint ?? ""
                Accessible.onPressAction: listEditor.remove(entryRow.entry)
                SymbolIcon {
                    id: removeIcon
                    anchors.centerIn: parent
                    name: "minus.circle"
                    pointSize: 13
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
                TapHandler {
                    onTapped: listEditor.remove(entryRow.entry)
                }
            }
        }
    }

    function add() {
        if (viewModel && (editor.addEnabled ?? false)) viewModel.addExclusionEntry(editor.key)
    }
    function remove(entry) {
        if (viewModel) viewModel.setSettingMember(listEditor.editor.key, entry, false)
    }
}
