import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The Trash review: what the Trash holds (items, size, the oldest deletion; one row per Trash
// folder) and Empty Trash, which asks for a confirmation first; only the confirmation's button
// empties. Everything shown is the screens' `trashReview.value`; each press is one call on the
// view model. Return and Enter close the review as Escape does, unless a focused button takes
// them (Tab to Empty Trash, then Return, asks). Closing the sheet in any way ends the review.
Item {
    id: root

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var review: screens && screens.trashReview ? (screens.trashReview.value ?? ({})) : ({})
    readonly property bool emptyEnabled: review.emptyEnabled ?? false

    function requestEmptying() {
        if (viewModel && emptyEnabled) viewModel.requestTrashEmptying()
    }

    objectName: "trashReview"

    SheetFrame {
        id: sheet
        objectName: "trashReviewSheet"
        visible: root.review.presented ?? false
        title: root.review.title ?? ""
        subtitle: root.review.subtitle ?? ""
        preferredWidth: 620
        destructive: true
        onDismissed: if (root.viewModel) root.viewModel.closeTrashReview()

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            visible: (root.review.stats ?? []).length > 0
            Repeater {
                model: root.review.stats ?? []
                delegate: UninstallStatTile {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: modelData.label
                    value: modelData.value
                }
            }
        }

        Repeater {
            model: root.review.bins ?? []
            delegate: Item {
                id: binRow
                required property var modelData
                required property int index
                objectName: "trashBin" + index
                Layout.fillWidth: true
                implicitHeight: binColumn.implicitHeight + 24
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.name
                Accessible.description: modelData.detail

                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 8
                    fillColor: Theme.surface.control
                }
                ColumnLayout {
                    id: binColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 3
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        SymbolIcon {
                            Layout.preferredWidth: 16
                            name: "trash"
                            pointSize: 12
                            weight: Font.Medium
                            color: Theme.ink.tertiary
                            Accessible.ignored: true
                        }
                        Text {
                            Layout.fillWidth: true
                            text: binRow.modelData.name
                            textFormat: Text.PlainText
                            font: Theme.typo.bodyStrong
                            color: Theme.ink.primary
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        Text {
                            text: binRow.modelData.detail
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: Theme.ink.secondary
                            Accessible.ignored: true
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: binRow.modelData.path
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        elide: Text.ElideMiddle
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: binRow.modelData.note
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Text {
            objectName: "trashEmptyNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.review.emptyNote ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.body
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "trashReviewMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.review.message ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
        }

        footer: [
            GhostButton {
                objectName: "trashReviewClose"
                text: root.review.closeTitle ?? "Close"
                onClicked: sheet.cancel()
            },
            PrimaryButton {
                objectName: "trashEmpty"
                tone: "danger"
                symbol: "trash"
                text: root.review.emptyTitle ?? ""
                enabled: root.emptyEnabled
                Accessible.description: root.review.emptyAccessibilityHint ?? ""
                onClicked: root.requestEmptying()
            }
        ]
    }

    // Over the whole window (this item takes no room of its own), above the sheet.
    ConfirmationDialog {
        objectName: "trashEmptyAlert"
        parent: T.Overlay.overlay
        pending: root.review.confirming ?? false
        alertTitle: root.review.confirmTitle ?? ""
        alertMessage: root.review.confirmMessage ?? ""
        confirmTitle: root.review.confirmButtonTitle ?? ""
        onConfirmed: if (root.viewModel) root.viewModel.confirmTrashEmptying()
        onDismissed: if (root.viewModel) root.viewModel.cancelTrashEmptying()
    }
}
