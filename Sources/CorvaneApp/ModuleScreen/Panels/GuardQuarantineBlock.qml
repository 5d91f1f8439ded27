import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Guard's quarantine list: the header, then either the empty state or a panel with one row per
// quarantined item (name, original place, date, signature, Restore), the last restore's outcome,
// and the restore confirmation. Everything shown comes from the screens' `guardQuarantine`; a
// Restore press goes to its `act`, the confirmation's buttons to the view model.
ColumnLayout {
    id: block
    objectName: "guardQuarantineBlock"

    // The screens' objects (`Screens`, or a stand-in with `guardQuarantine` in tests).
    property var screens: null
    property var viewModel: null
    readonly property var publisher: screens ? screens.guardQuarantine : null
    readonly property var presentation: publisher ? publisher.presentation : ({})
    readonly property var rows: presentation.rows ?? []
    readonly property var confirmation: presentation.confirmation ?? ({})

    Layout.fillWidth: true
    spacing: 12

    EyebrowHeader {
        Layout.fillWidth: true
        eyebrow: block.presentation.eyebrow ?? ""
        title: block.presentation.title ?? ""
        trailing: Component {
            Text {
                objectName: "guardQuarantineTrailing"
                text: block.presentation.trailing ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
    }

    EmptyState {
        objectName: "guardQuarantineEmpty"
        Layout.fillWidth: true
        visible: block.presentation.isEmpty ?? true
        icon: block.presentation.emptySymbol || "checkmark.shield"
        title: block.presentation.emptyTitle ?? ""
        detail: block.presentation.emptyDetail ?? ""
    }

    Panel {
        objectName: "guardQuarantinePanel"
        visible: !(block.presentation.isEmpty ?? true)
        padded: false
        Layout.fillWidth: true
        implicitHeight: list.implicitHeight + 16

        ColumnLayout {
            id: list
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 0
            Repeater {
                model: block.rows
                delegate: ColumnLayout {
                    id: row
                    required property var modelData
                    objectName: "guardQuarantineRow"
                    Layout.fillWidth: true
                    spacing: 0
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.accessibilityLabel
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        Layout.bottomMargin: 10
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                objectName: "guardQuarantineName"
                                Layout.fillWidth: true
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                font: Theme.typo.bodyStrong
                                color: Theme.ink.primary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                objectName: "guardQuarantinePlace"
                                Layout.fillWidth: true
                                text: row.modelData.originalPlace
                                textFormat: Text.PlainText
                                font: Theme.typo.mono
                                color: Theme.ink.secondary
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                            Text {
                                objectName: "guardQuarantineDetail"
                                Layout.fillWidth: true
                                text: row.modelData.dateText + " \u00b7 " + row.modelData.signatureText
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.ink.tertiary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        QuietButton {
                            objectName: "guardQuarantineRestore"
                            text: row.modelData.restoreTitle
                            enabled: row.modelData.restoreEnabled
                            Accessible.name: row.modelData.restoreTitle + " " + row.modelData.name
                            onClicked: if (block.publisher) block.publisher.act(row.modelData.id)
                        }
                    }
                    Hairline {
                        visible: row.modelData.showsHairline
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    Text {
        objectName: "guardQuarantineMessage"
        Layout.fillWidth: true
        visible: text.length > 0
        text: block.presentation.message ?? ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.typo.label
        color: Theme.ink.secondary
    }

    ConfirmationDialog {
        objectName: "guardQuarantineAlert"
        pending: block.confirmation.isPresented ?? false
        alertTitle: block.confirmation.title ?? ""
        alertMessage: block.confirmation.message ?? ""
        confirmTitle: block.confirmation.confirmTitle ?? ""
        cancelTitle: block.confirmation.cancelTitle || "Cancel"
        onConfirmed: if (block.viewModel) block.viewModel.confirmQuarantineRestore()
        onDismissed: if (block.viewModel) block.viewModel.cancelQuarantineRestore()
    }
}
