import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The similar-image compare sheet over `session` (SimilarImageCompareController, or a stand-in
// with `presentation`, keep, discard, selectNext, selectPrevious and confirm): the header with its
// pills and close button, up to three panes side by side, browsing, and the footer with the
// reclaimable amount and the confirm buttons. Keys: Left and Right browse, Ctrl+Return moves the
// discarded copies to the Trash while that is enabled, Escape closes (the frame's cancel). It
// changes nothing itself: confirming hands the plan to the session; every other way out emits the
// frame's `dismissed()` for the presenter to cancel the comparison. Files of the group that were
// left out of the comparison are named in a note above the footer (under the empty state when
// nothing was left to compare).
SheetFrame {
    id: sheet

    property var session: null
    readonly property var view: session ? session.presentation : ({})
    readonly property var panes: view.panes ?? []
    readonly property bool confirmEnabled: view.confirmEnabled ?? false
    readonly property bool browseEnabled: view.browseEnabled ?? false

    function browse(forward) {
        if (!session || !browseEnabled) return
        if (forward) session.selectNext()
        else session.selectPrevious()
        paneRow.arrive(forward)
    }
    function confirmRemoval(permanently) {
        if (session && confirmEnabled) session.confirm(permanently)
    }

    preferredWidth: 940
    padding: 20
    accessibleName: "Similar image compare"

    CompareThumbnailProviderInstaller {}

    // The presenter's sentences for the files left out of the comparison; hidden without any.
    component LeftOutNote: RowLayout {
        id: note
        property string text
        objectName: "leftOutNote"
        visible: text !== ""
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: "Left out of the comparison"
        Accessible.description: text
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: "info.circle"
            pointSize: 11
            color: Theme.ink.tertiary
            Accessible.ignored: true
        }
        Text {
            objectName: "leftOutText"
            Layout.fillWidth: true
            text: note.text
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    FocusScope {
        id: body
        objectName: "compareBody"
        focus: true
        Layout.fillWidth: true
        implicitHeight: (sheet.view.isEmpty ?? false) ? emptySurface.implicitHeight : content.implicitHeight

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Left && event.modifiers === Qt.NoModifier) {
                event.accepted = true
                sheet.browse(false)
            } else if (event.key === Qt.Key_Right && event.modifiers === Qt.NoModifier) {
                event.accepted = true
                sheet.browse(true)
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                       && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier))) {
                event.accepted = true
                sheet.confirmRemoval(false)
            }
        }

        ColumnLayout {
            id: emptySurface
            visible: sheet.view.isEmpty ?? false
            width: parent.width
            spacing: 16
            EmptyState {
                objectName: "compareEmpty"
                icon: "photo.on.rectangle.angled"
                title: "Nothing to compare"
                detail: "This similar-image group has no readable files left. Run a new Files scan to refresh the group."
            }
            LeftOutNote {
                Layout.fillWidth: true
                text: sheet.view.leftOutText ?? ""
            }
        }

        ColumnLayout {
            id: content
            visible: !(sheet.view.isEmpty ?? true)
            width: parent.width
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    spacing: 2
                    Text {
                        text: "SIMILAR IMAGES"
                        textFormat: Text.PlainText
                        font.family: Theme.typo.eyebrow.family
                        font.pointSize: Theme.typo.eyebrow.pointSize
                        font.weight: Theme.typo.eyebrow.weight
                        font.letterSpacing: 1.1
                        color: Theme.ink.tertiary
                    }
                    Text {
                        objectName: "compareTitle"
                        text: sheet.view.title ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.headline
                        color: Theme.ink.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                Pill {
                    objectName: "similarityPill"
                    visible: text !== ""
                    text: sheet.view.similarityPill ?? ""
                    tone: "brand"
                }
                Pill {
                    objectName: "positionPill"
                    text: sheet.view.positionPill ?? ""
                    tone: "soft"
                }
                T.AbstractButton {
                    objectName: "closeCompare"
                    implicitWidth: 22
                    implicitHeight: 22
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close compare"
                    Accessible.description: "Dismisses the similar-image comparison without changing anything."
                    onClicked: sheet.cancel()
                    contentItem: SymbolIcon {
                        name: "xmark.circle.fill"
                        pointSize: 15
                        weight: Font.Medium
                        color: Theme.ink.tertiary
                    }
                }
            }

            RowLayout {
                id: paneRow
                objectName: "paneRow"
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: sheet.panes
                    delegate: ComparePane {
                        required property var modelData
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 100
                        pane: modelData
                        onKeepPressed: if (sheet.session) sheet.session.keep(modelData.path)
                        onDiscardPressed: if (sheet.session) sheet.session.discard(modelData.path)
                    }
                }
                // Moving the window slides the row in from the side it came from.
                transform: Translate { id: slide }
                NumberAnimation {
                    id: slideIn
                    target: slide
                    property: "x"
                    to: 0
                    duration: 140
                    easing.type: Easing.OutCubic
                }
                function arrive(fromRight) {
                    if (Theme.reduceMotion) return
                    slide.x = fromRight ? 24 : -24
                    slideIn.restart()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                GhostButton {
                    objectName: "previousImage"
                    text: "Previous image"
                    symbol: "chevron.left"
                    enabled: sheet.browseEnabled
                    Accessible.name: "Previous image"
                    Accessible.description: "Shows the previous similar image. You can also press the left arrow key."
                    onClicked: sheet.browse(false)
                }
                GhostButton {
                    objectName: "nextImage"
                    text: "Next image"
                    symbol: "chevron.right"
                    enabled: sheet.browseEnabled
                    Accessible.name: "Next image"
                    Accessible.description: "Shows the next similar image. You can also press the right arrow key."
                    onClicked: sheet.browse(true)
                }
                Text {
                    Layout.leftMargin: 8
                    text: "Arrow keys browse \u00B7 Ctrl+Return confirms"
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.quaternary
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                Text {
                    objectName: "keepingText"
                    visible: text !== ""
                    Layout.maximumWidth: 260
                    text: sheet.view.keepingText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.labelStrong
                    color: Theme.ink.secondary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    Accessible.name: sheet.view.keepingAccessibilityLabel ?? ""
                }
            }

            LeftOutNote {
                Layout.fillWidth: true
                text: sheet.view.leftOutText ?? ""
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    spacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Reclaimable space"
                    Accessible.description: sheet.view.reclaimableText ?? ""
                    Text {
                        text: "Reclaimable"
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                        Accessible.ignored: true
                    }
                    Text {
                        objectName: "reclaimableText"
                        text: sheet.view.reclaimableText ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.metric
                        color: Theme.ink.primary
                        Accessible.ignored: true
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        objectName: "summaryText"
                        Layout.fillWidth: true
                        text: sheet.view.summaryText ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        wrapMode: Text.Wrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Nothing changes until you confirm. The kept copy is never touched."
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        wrapMode: Text.Wrap
                    }
                }
                GhostButton {
                    objectName: "cancelCompare"
                    text: "Cancel"
                    Accessible.name: "Cancel"
                    Accessible.description: "Closes the comparison without removing anything."
                    onClicked: sheet.cancel()
                }
                T.Button {
                    id: deleteButton
                    objectName: "deletePermanently"
                    visible: sheet.view.showsPermanentDelete ?? false
                    enabled: sheet.confirmEnabled
                    opacity: enabled ? 1 : 0.45
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 7
                    bottomPadding: 7
                    implicitWidth: implicitContentWidth + 24
                    implicitHeight: implicitContentHeight + 14
                    Accessible.role: Accessible.Button
                    Accessible.name: "Delete discarded copies permanently"
                    Accessible.description: "Bypasses the Trash. Only available in the direct edition of Corvane."
                    onClicked: sheet.confirmRemoval(true)
                    background: ContinuousShape {
                        cornerRadius: 8
                        fillColor: Theme.palette.dangerSoft
                        strokeColor: Theme.withOpacity(Theme.palette.danger, 0.45)
                        strokeWidth: 1
                    }
                    contentItem: Row {
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "flame"
                            pointSize: 11
                            color: Theme.palette.danger
                            Accessible.ignored: true
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Delete permanently"
                            textFormat: Text.PlainText
                            font: Theme.typo.control
                            color: Theme.palette.danger
                        }
                    }
                }
                PrimaryButton {
                    objectName: "moveToTrash"
                    tone: "danger"
                    symbol: "trash"
                    text: "Move to Trash"
                    enabled: sheet.confirmEnabled
                    Accessible.name: sheet.view.trashAccessibilityLabel ?? ""
                    Accessible.description: "Keeps the selected copy and moves the rest to the Trash. You can also press Control Return."
                    onClicked: sheet.confirmRemoval(false)
                }
            }
        }
    }
}
