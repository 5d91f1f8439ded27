import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The review table of one list of findings (`scope`: "report" or a module's raw value): the grouped
// overview with its pager, the column header, a page of rows with their actions, and the paging
// footer. The two counters are this view's own state; every text, count and enabled state comes
// from `screens.reviews.resultsPage(...)`, which reads the list's index, and every press goes to
// the same object. Names, paths and reasons are outside data, shown as plain text. The list also
// hosts the similar-image compare sheet and the "Compare unavailable" alert.
Panel {
    id: list

    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    property string scope: "report"
    property int maxRows: 30
    // How many cards and rows are shown; a press stores the presenter's next value.
    property int visibleGroupCount: 8
    property int visibleRowCount: 30
    readonly property var reviews: screens ? screens.reviews : null
    readonly property var page: {
        if (!reviews) return ({})
        reviews.revision
        return reviews.resultsPage(scope, visibleRowCount, visibleGroupCount, maxRows)
    }

    padded: false
    implicitHeight: body.implicitHeight
    Accessible.role: Accessible.List
    Accessible.name: page.accessibilityLabel ?? ""
    Accessible.description: page.accessibilityValue ?? ""

    function perform(operation, id) {
        if (!reviews) return
        switch (operation) {
        case "primary": reviews.runPrimaryAction(scope, id); break
        case "reveal": reviews.revealCandidate(scope, id); break
        case "compare": reviews.compareCandidate(scope, id); break
        }
    }

    // One column layout for the header and every row: the name column takes what the fixed
    // columns leave, and no cell's own text widens it, so a row with a long name or path lays out
    // exactly as the header does.
    readonly property int nameMinimumWidth: 60
    readonly property var fixedColumnWidths: [120, 130, 100, 208]

    component ColumnLabel: Text {
        textFormat: Text.PlainText
        font: Theme.typo.eyebrow
        color: Theme.ink.tertiary
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    component NameLabel: ColumnLabel {
        Layout.fillWidth: true
        Layout.minimumWidth: list.nameMinimumWidth
        Layout.preferredWidth: list.nameMinimumWidth
    }
    // A fixed column's label (`column` 1 to 4).
    component FixedLabel: ColumnLabel {
        required property int column
        Layout.minimumWidth: list.fixedColumnWidths[column - 1]
        Layout.preferredWidth: list.fixedColumnWidths[column - 1]
        Layout.maximumWidth: list.fixedColumnWidths[column - 1]
    }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        // ---- Grouped overview
        ColumnLayout {
            objectName: "resultsOverview"
            visible: list.page.overviewShown ?? false
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: list.page.overviewEyebrow ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: list.page.overviewLine ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Text {
                    Layout.alignment: Qt.AlignBottom
                    text: list.page.totalSize ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.metric
                    color: Theme.ink.secondary
                    maximumLineCount: 1
                }
            }
            TileGrid {
                id: grid
                objectName: "resultsGroupGrid"
                Layout.fillWidth: true
                spacing: 8
                // Made per position: a republished list updates its tiles in place instead of
                // destroying them while the window is laid out.
                model: (list.page.overviewShown ? (list.page.tiles ?? []) : []).length
                delegate: ResultGroupTile {
                    objectName: "resultGroupTile"
                    required property int index
                    readonly property var modelData: (list.page.overviewShown ? (list.page.tiles ?? []) : [])[index] ?? ({})
                    width: grid.tileWidth
                    tile: modelData
                }
            }
            RowLayout {
                objectName: "groupPager"
                visible: list.page.groupPagerShown ?? false
                Layout.fillWidth: true
                spacing: 12
                Text {
                    Layout.fillWidth: true
                    text: list.page.groupDisplaySummary ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                GhostButton {
                    objectName: "showMoreGroups"
                    visible: list.page.showMoreGroupsShown ?? false
                    text: "Show more groups"
                    Accessible.name: "Show more review groups"
                    Accessible.description: Metrics.controlAccessibleDescription(
                                                list.page.showMoreGroupsAccessibilityValue ?? "",
                                                "Adds another page of result groups.")
                    onClicked: list.visibleGroupCount = list.page.nextVisibleGroupCount
                }
                Pill {
                    visible: list.page.groupedSummaryPillShown ?? false
                    text: "Grouped summary"
                    tone: "soft"
                }
            }
        }
        Hairline {
            visible: list.page.overviewShown ?? false
        }

        // ---- Column header
        RowLayout {
            objectName: "resultsHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 12
            readonly property var columns: list.page.columns ?? ["", "", "", "", ""]
            NameLabel { text: parent.columns[0] }
            FixedLabel { column: 1; text: parent.columns[1] }
            FixedLabel { column: 2; text: parent.columns[2] }
            FixedLabel { column: 3; horizontalAlignment: Text.AlignRight; text: parent.columns[3] }
            FixedLabel { column: 4; horizontalAlignment: Text.AlignRight; text: parent.columns[4] }
        }

        // ---- Rows
        Repeater {
            // Made per position: a republished list updates its rows in place instead of
            // destroying them while the window is laid out (Qt 6.4 then crashed in the layout).
            model: (list.page.rows ?? []).length
            delegate: ColumnLayout {
                id: rowEntry
                required property int index
                readonly property var modelData: (list.page.rows ?? [])[index] ?? ({})
                Layout.fillWidth: true
                spacing: 0

                RowLayout {
                    objectName: "resultRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 12
                    Accessible.role: Accessible.Row
                    Accessible.name: rowEntry.modelData.accessibilityLabel
                    Accessible.description: rowEntry.modelData.accessibilityValue + ". " + rowEntry.modelData.detail

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: list.nameMinimumWidth
                        Layout.preferredWidth: list.nameMinimumWidth
                        spacing: 2
                        Text {
                            objectName: "resultName"
                            Layout.fillWidth: true
                            text: rowEntry.modelData.name
                            textFormat: Text.PlainText
                            font: Theme.typo.body
                            color: Theme.ink.primary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            text: rowEntry.modelData.detail
                            textFormat: Text.PlainText
                            font: Theme.typo.mono
                            color: Theme.ink.tertiary
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                        }
                    }
                    Text {
                        Layout.minimumWidth: list.fixedColumnWidths[0]
                        Layout.preferredWidth: list.fixedColumnWidths[0]
                        Layout.maximumWidth: list.fixedColumnWidths[0]
                        text: rowEntry.modelData.moduleTitle
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    Item {
                        Layout.minimumWidth: list.fixedColumnWidths[1]
                        Layout.preferredWidth: list.fixedColumnWidths[1]
                        Layout.maximumWidth: list.fixedColumnWidths[1]
                        implicitHeight: safetyPill.implicitHeight
                        Pill {
                            id: safetyPill
                            text: rowEntry.modelData.safetyLabel
                            tone: rowEntry.modelData.safetyTone
                        }
                    }
                    Text {
                        Layout.minimumWidth: list.fixedColumnWidths[2]
                        Layout.preferredWidth: list.fixedColumnWidths[2]
                        Layout.maximumWidth: list.fixedColumnWidths[2]
                        horizontalAlignment: Text.AlignRight
                        text: rowEntry.modelData.sizeText
                        textFormat: Text.PlainText
                        font: Theme.typo.monoStrong
                        color: Theme.ink.primary
                        maximumLineCount: 1
                    }
                    RowLayout {
                        Layout.minimumWidth: list.fixedColumnWidths[3]
                        Layout.preferredWidth: list.fixedColumnWidths[3]
                        Layout.maximumWidth: list.fixedColumnWidths[3]
                        spacing: 4
                        Item { Layout.fillWidth: true }
                        ReviewActionButton {
                            objectName: "revealButton"
                            visible: rowEntry.modelData.revealShown
                            iconOnly: true
                            spec: ({ style: "ghost", symbol: "folder",
                                     accessibilityLabel: rowEntry.modelData.revealAccessibilityLabel })
                            onClicked: list.perform("reveal", rowEntry.modelData.id)
                        }
                        ReviewActionButton {
                            objectName: "compareButton"
                            visible: rowEntry.modelData.compareShown
                            iconOnly: true
                            spec: ({ style: "ghost", symbol: "square.split.2x1",
                                     enabled: rowEntry.modelData.compareEnabled,
                                     accessibilityLabel: rowEntry.modelData.compareAccessibilityLabel,
                                     accessibilityHint: "Opens a side-by-side visual comparison of this image cluster." })
                            onClicked: list.perform("compare", rowEntry.modelData.id)
                        }
                        ReviewActionButton {
                            objectName: "primaryButton"
                            spec: rowEntry.modelData.primary
                            onClicked: list.perform("primary", rowEntry.modelData.id)
                        }
                    }
                }
                Hairline {
                    visible: rowEntry.modelData.dividerAfter
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                }
            }
        }

        // ---- Footer
        RowLayout {
            objectName: "resultsFooter"
            visible: list.page.footerShown ?? false
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 12
            Text {
                objectName: "rowDisplaySummary"
                Layout.fillWidth: true
                text: list.page.rowDisplaySummary ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            GhostButton {
                objectName: "showNextRows"
                visible: list.page.showNextShown ?? false
                text: list.page.showNextTitle ?? ""
                Accessible.name: "Show more scan results"
                Accessible.description: Metrics.controlAccessibleDescription(
                                            list.page.showNextAccessibilityValue ?? "",
                                            "Adds another page of rows without rendering the full result set.")
                onClicked: list.visibleRowCount = list.page.nextVisibleRowCount
            }
            Pill {
                visible: list.page.useGroupsPillShown ?? false
                text: "Use groups"
                tone: "soft"
            }
        }
    }

    // The compare sheet: open while the view model holds a prepared comparison; however it closes
    // without a confirmation, the comparison is cancelled.
    SimilarImageCompareSheet {
        id: compareSheet
        objectName: "compareSheet"
        session: list.reviews ? list.reviews.compareSession : null
        visible: list.reviews ? list.reviews.compareSheetPresented : false
        onDismissed: if (list.reviews && list.reviews.compareSheetPresented) list.reviews.cancelCompare()
    }

    ConfirmationDialog {
        objectName: "compareAlert"
        pending: list.reviews ? list.reviews.compareMessage.length > 0 : false
        alertTitle: "Compare unavailable"
        alertMessage: list.reviews ? list.reviews.compareMessage : ""
        cancelTitle: "OK"
        onDismissed: if (list.reviews) list.reviews.dismissCompareMessage()
    }
}
