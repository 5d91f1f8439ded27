import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The body of the module screen's uninstall sheet: what the pending uninstall moves to the Trash,
// how much, what stays, and the plan's warnings, with Cancel and Move to Trash. Everything shown is
// the screens' `uninstallReview.value`; Cancel and Move each make one call on the view model,
// whose cleared review then closes the sheet. The sheet frame routes Escape here too, and Return
// or Enter when no button has the focus: they cancel, and only Move to Trash's own press moves.
ColumnLayout {
    id: sheet

    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var review: screens && screens.uninstallReview ? (screens.uninstallReview.value ?? ({})) : ({})
    readonly property bool moveEnabled: review.moveEnabled ?? false
    readonly property string accessibilityLabel: review.accessibilityLabel ?? ""
    // The list shows at most this much before it scrolls.
    readonly property real fileListMaxHeight: 238

    function cancel() {
        if (viewModel) viewModel.cancelAppUninstallReview()
    }
    function confirm() {
        if (viewModel && moveEnabled) viewModel.confirmAppUninstallReview(review.reviewID ?? "")
    }

    objectName: "appUninstallReviewSheet"
    Layout.fillWidth: true
    spacing: 16
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibilityLabel

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        GradientGlyph {
            symbol: "app"
            accent: Theme.palette.brand
            size: 52
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "uninstallTitle"
                Layout.fillWidth: true
                text: sheet.review.title ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.title
                color: Theme.ink.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: sheet.review.subtitle ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
            }
        }
        Pill {
            objectName: "uninstallTotal"
            text: sheet.review.totalText ?? ""
            tone: "soft"
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: sheet.review.stats ?? []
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
        model: sheet.review.issues ?? []
        delegate: UninstallWarningRow {
            required property var modelData
            Layout.fillWidth: true
            symbol: modelData.symbol
            title: modelData.title
            detail: modelData.detail
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: sheet.review.fileListEyebrow ?? ""
            textFormat: Text.PlainText
            font.family: Theme.typo.eyebrow.family
            font.pointSize: Theme.typo.eyebrow.pointSize
            font.weight: Theme.typo.eyebrow.weight
            font.letterSpacing: 1.1
            color: Theme.ink.tertiary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(fileList.contentHeight, sheet.fileListMaxHeight)
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 8
                fillColor: Theme.surface.control
            }
            ListView {
                id: fileList
                objectName: "uninstallFileList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: sheet.screens && sheet.screens.uninstallReview ? sheet.screens.uninstallReview.rows : null
                delegate: UninstallCandidateRow {
                    width: ListView.view.width
                }
                T.ScrollBar.vertical: T.ScrollBar {
                    visible: fileList.contentHeight > fileList.height + 0.5
                    policy: T.ScrollBar.AlwaysOn
                    implicitWidth: Theme.space.s
                    contentItem: Rectangle {
                        radius: width / 2
                        color: Theme.ink.quaternary
                    }
                }
            }
        }
        Text {
            objectName: "uninstallProtectedNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: sheet.review.protectedNote ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.tertiary
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: sheet.review.footerNote ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.tertiary
            wrapMode: Text.Wrap
        }
        GhostButton {
            objectName: "uninstallCancel"
            text: sheet.review.cancelTitle ?? "Cancel"
            onClicked: sheet.cancel()
        }
        PrimaryButton {
            objectName: "uninstallMove"
            tone: "danger"
            symbol: sheet.review.moveSymbol ?? "trash"
            text: sheet.review.moveTitle ?? ""
            enabled: sheet.moveEnabled
            Accessible.name: sheet.review.moveAccessibilityLabel ?? ""
            Accessible.description: sheet.review.moveAccessibilityHint ?? ""
            onClicked: sheet.confirm()
        }
    }
}
