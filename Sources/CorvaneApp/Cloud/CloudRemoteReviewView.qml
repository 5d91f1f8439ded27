import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// The remote file review of one connected account: a 720 × 560 modal sheet over `review` (a
// RemoteReviewModel). It lists the account's items page by page (rows are built as they scroll
// into view), selects up to a batch of them, and opens the deletion confirmation over itself. It
// asks for the first page when it opens; the close button and Escape hand closing to the review.
SheetFrame {
    id: sheet

    property var review: null
    readonly property var view: review ? review.presentation : ({})
    readonly property var footerView: view.footer ?? ({})
    readonly property var sheetView: view.sheet ?? ({})

    // The review shown last: each review is opened, and asks for its first page, once.
    property var shownReview: null

    function showReview() {
        if (!review || review === shownReview) return
        shownReview = review
        open()
        review.loadFirstPage()
    }

    objectName: "cloudRemoteReview"
    preferredWidth: 720
    padding: 0
    reservesFooter: false
    accessibleName: view.accessibilityLabel ?? ""
    accessibleHint: ""
    cancelEnabled: !(sheetView.presented ?? false)
    onCancelled: if (review) review.close()
    onReviewChanged: if (review) showReview(); else close()
    Component.onCompleted: if (review) showReview()

    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 560
        implicitWidth: 720
        implicitHeight: 560
        spacing: 0

        RowLayout {
            objectName: "reviewHeader"
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            GradientGlyph {
                symbol: sheet.view.glyph ?? "cloud"
                accent: Theme.palette.sky
                size: 32
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "reviewTitle"
                    Layout.fillWidth: true
                    text: sheet.view.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.headline
                    color: Theme.ink.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.fillWidth: true
                    text: sheet.view.subtitle ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Item { Layout.minimumWidth: 8 }
            T.AbstractButton {
                objectName: "reviewClose"
                implicitWidth: closeIcon.implicitWidth
                implicitHeight: closeIcon.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: "Close remote review"
                onClicked: if (sheet.review) sheet.review.close()
                contentItem: SymbolIcon {
                    id: closeIcon
                    name: "xmark.circle.fill"
                    pointSize: 15
                    color: Theme.ink.tertiary
                }
            }
        }

        Hairline {}

        Item {
            objectName: "reviewContent"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "reviewLoading"
                visible: sheet.view.content === "loading"
                anchors.centerIn: parent
                spacing: 12
                Accessible.role: Accessible.StaticText
                Accessible.name: sheet.view.loadingAccessibilityLabel ?? ""
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    accessibleName: sheet.view.loadingAccessibilityLabel ?? ""
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.view.loadingText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                }
            }

            ColumnLayout {
                objectName: "reviewEmpty"
                visible: sheet.view.content === "empty"
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 40)
                spacing: 12
                Accessible.role: Accessible.StaticText
                Accessible.name: sheet.view.emptyAccessibilityLabel ?? ""
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "cloud.slash"
                    pointSize: 26
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
                Text {
                    objectName: "reviewEmptyText"
                    Layout.fillWidth: true
                    text: sheet.view.emptyText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                anchors.fill: parent
                visible: sheet.view.content === "list"
                color: Theme.surface.canvas

                ListView {
                    id: fileList
                    objectName: "reviewFileList"
                    anchors.fill: parent
                    clip: true
                    model: sheet.review ? sheet.review.rows : null
                    boundsBehavior: Flickable.StopAtBounds
                    reuseItems: true
                    T.ScrollBar.vertical: T.ScrollBar {
                        visible: fileList.contentHeight > fileList.height
                        policy: T.ScrollBar.AlwaysOn
                        implicitWidth: Theme.space.s
                        contentItem: Rectangle {
                            radius: width / 2
                            color: Theme.ink.quaternary
                        }
                    }
                    delegate: ColumnLayout {
                        id: entry
                        required property int index
                        required property string name
                        required property string path
                        required property string sizeText
                        required property string dateText
                        required property string symbol
                        required property bool selected
                        required property bool cached
                        required property string accessibilityLabel
                        required property string accessibilityValue
                        width: ListView.view.width
                        spacing: 0
                        CloudRemoteFileRow {
                            objectName: "reviewRow"
                            Layout.fillWidth: true
                            name: entry.name
                            path: entry.path
                            sizeText: entry.sizeText
                            dateText: entry.dateText
                            symbol: entry.symbol
                            selectedForDeletion: entry.selected
                            cached: entry.cached
                            accessibilityLabel: entry.accessibilityLabel
                            accessibilityValue: entry.accessibilityValue
                            hint: sheet.view.rowHint ?? ""
                            onClicked: if (sheet.review) sheet.review.toggleSelection(entry.index)
                        }
                        Hairline { Layout.leftMargin: 36 }
                    }
                    footer: Item {
                        width: ListView.view ? ListView.view.width : 0
                        visible: sheet.view.showsLoadMore ?? false
                        height: visible ? loadMoreRow.implicitHeight + 24 : 0
                        RowLayout {
                            id: loadMoreRow
                            anchors.centerIn: parent
                            spacing: 8
                            BusyIndicator {
                                visible: sheet.view.loadMoreBusy ?? false
                                running: visible
                                size: 14
                            }
                            GhostButton {
                                objectName: "reviewLoadMore"
                                text: "Load more files"
                                enabled: sheet.view.loadMoreEnabled ?? false
                                Accessible.name: sheet.view.loadMoreAccessibilityLabel ?? ""
                                Accessible.description: sheet.view.loadMoreHint ?? ""
                                onClicked: if (sheet.review) sheet.review.loadMore()
                            }
                        }
                    }
                }
            }
        }

        Hairline {}

        Rectangle {
            objectName: "reviewFooter"
            Layout.fillWidth: true
            implicitHeight: footerColumn.implicitHeight + 32
            // Rounded like the sheet's lower corners, square where it meets the hairline.
            radius: sheet.look.cornerRadius
            color: Theme.surface.panelRaised
            Rectangle {
                width: parent.width
                height: parent.radius
                color: parent.color
            }

            ColumnLayout {
                id: footerColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8

                Text {
                    objectName: "reviewStatus"
                    Layout.fillWidth: true
                    visible: sheet.footerView.showsStatus ?? false
                    text: sheet.footerView.statusText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: (sheet.footerView.statusDanger ?? false) ? Theme.palette.danger : Theme.ink.secondary
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        spacing: 2
                        Text {
                            objectName: "reviewSummary"
                            text: sheet.footerView.summary ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.labelStrong
                            color: Theme.ink.primary
                            Accessible.name: sheet.footerView.summaryAccessibilityLabel ?? ""
                        }
                        Text {
                            text: sheet.footerView.capNote ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: Theme.ink.tertiary
                        }
                    }
                    Item { Layout.fillWidth: true }
                    GhostButton {
                        objectName: "reviewReload"
                        text: "Reload"
                        enabled: sheet.footerView.reloadEnabled ?? false
                        Accessible.name: sheet.footerView.reloadAccessibilityLabel ?? ""
                        onClicked: if (sheet.review) sheet.review.loadFirstPage()
                    }
                    PrimaryButton {
                        objectName: "reviewDelete"
                        tone: "danger"
                        text: sheet.footerView.deleteTitle ?? ""
                        enabled: sheet.footerView.deleteEnabled ?? false
                        Accessible.name: sheet.footerView.deleteAccessibilityLabel ?? ""
                        Accessible.description: sheet.footerView.deleteHint ?? ""
                        onClicked: if (sheet.review) sheet.review.beginConfirmation()
                    }
                }
            }
        }
    }

    CloudDeletionConfirmationSheet {
        review: sheet.review
    }
}
