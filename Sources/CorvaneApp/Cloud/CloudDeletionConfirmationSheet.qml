import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// The confirmation of a remote deletion batch, over the review: it lists exactly the selected
// items, says what the provider does with them, and sends the batch only from its confirm button
// (clicked, or Return once Tab has focused it). Cancel, Escape, and Return or Enter with no button
// focused withdraw the confirmation, except while the deletion runs, when they do nothing. It
// opens and closes as `review` says.
SheetFrame {
    id: confirm

    property var review: null
    readonly property var view: review ? (review.presentation.sheet ?? ({})) : ({})
    readonly property bool presented: view.presented ?? false

    objectName: "cloudDeletionConfirmation"
    preferredWidth: 520
    reservesFooter: false
    accessibleName: "Confirm remote deletion"
    accessibleHint: view.notice ?? ""
    cancelEnabled: view.cancelEnabled ?? false
    destructive: true
    onCancelled: if (review) review.cancelConfirmation()
    onPresentedChanged: if (presented) open(); else close()
    Component.onCompleted: if (presented) open()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        RowLayout {
            spacing: 8
            SymbolIcon {
                name: "exclamationmark.triangle.fill"
                pointSize: 16
                color: Theme.palette.danger
                Accessible.ignored: true
            }
            Text {
                objectName: "confirmTitle"
                text: "Confirm remote deletion"
                textFormat: Text.PlainText
                font: Theme.typo.headline
                color: Theme.ink.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Text {
            objectName: "confirmNotice"
            Layout.fillWidth: true
            text: confirm.view.notice ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.body
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "confirmScope"
            Layout.fillWidth: true
            text: confirm.view.scope ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "confirmFolderWarning"
            Layout.fillWidth: true
            visible: text !== ""
            text: confirm.view.folderWarning ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.labelStrong
            color: Theme.palette.danger
            wrapMode: Text.Wrap
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.min(180, itemColumn.implicitHeight + 24)
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 6
                fillColor: Theme.surface.inset
            }
            Flickable {
                id: itemList
                objectName: "confirmList"
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                contentWidth: width
                contentHeight: itemColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: T.ScrollBar {
                    visible: itemList.contentHeight > itemList.height
                    policy: T.ScrollBar.AlwaysOn
                    implicitWidth: Theme.space.s
                    contentItem: Rectangle {
                        radius: width / 2
                        color: Theme.ink.quaternary
                    }
                }
                ColumnLayout {
                    id: itemColumn
                    width: itemList.width
                    spacing: 4
                    Repeater {
                        model: confirm.view.rows ?? []
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.accessibilityLabel
                            SymbolIcon {
                                name: "minus.circle"
                                pointSize: 11
                                color: Theme.palette.danger
                                Accessible.ignored: true
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.path
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.ink.primary
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                Accessible.ignored: true
                            }
                            Item { Layout.minimumWidth: 8 }
                            Text {
                                text: modelData.sizeText
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.ink.secondary
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Item { Layout.fillWidth: true }
            GhostButton {
                objectName: "confirmCancel"
                text: "Cancel"
                enabled: confirm.view.cancelEnabled ?? false
                Accessible.name: "Cancel deletion"
                onClicked: confirm.cancel()
            }
            PrimaryButton {
                objectName: "confirmDelete"
                tone: "danger"
                text: confirm.view.confirmTitle ?? ""
                enabled: confirm.view.confirmEnabled ?? false
                Accessible.name: confirm.view.confirmAccessibilityLabel ?? ""
                Accessible.description: confirm.view.confirmHint ?? ""
                onClicked: if (confirm.review) confirm.review.performDeletion()
            }
        }
    }
}
