import QtQuick
import QtQuick.Layouts
import QtQuick.Dialogs
import QtQuick.Window
import Corvane.UI

// The activity module's page: the metric strip, the latest scan's module breakdown, the health
// history, the recommendations, the announcements, the recent events (or the empty state) and the
// latest results. Every text, count, colour token and visibility comes from
// `screens.activityScreen.presentation` (built by the activity presenter); this file lays it out
// and calls the view model: Export asks where to save (the home's Documents folder by default),
// writes the export file there and reveals it (the line under the header says where it went),
// Clear only asks the root
// view to confirm, Review selects a module and Dismiss records the dismissal. Messages, titles
// and names are outside data, shown as plain text.
ScreenFrame {
    id: screen

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var publisher: screens ? screens.activityScreen : null
    readonly property var activity: publisher && publisher.presentation ? publisher.presentation : ({})
    readonly property var health: activity.health ?? ({})
    readonly property var recommendations: activity.recommendations ?? ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: flickable.contentHeight

    eyebrow: activity.eyebrow ?? ""
    title: activity.title ?? ""
    summary: activity.summary ?? ""

    function tokenColor(token) {
        if (!token || !token.group) return Theme.ink.quaternary
        return Theme.withOpacity(Theme[token.group][token.name], token.opacity)
    }
    function exportActivity() {
        if (!viewModel) return
        const suggestion = viewModel.activityExportSuggestion()
        exportDialog.selectedFile = suggestion
        exportDialog.currentFolder = suggestion.toString().replace(/\/[^\/]*$/, "")
        exportDialog.open()
    }

    property FileDialog exportDialog: FileDialog {
        objectName: "activityExportDialog"
        // A dialog held in a property has no item to find its window from.
        parentWindow: screen.Window.window
        title: "Export Activity"
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: ["JSON files (*.json)"]
        onAccepted: if (screen.viewModel) screen.viewModel.exportActivityToAndReveal(selectedFile)
    }
    function clearActivity() {
        if (viewModel) viewModel.pendingClearActivityConfirmation = true
    }
    function review(module) {
        if (viewModel) viewModel.selectedModule = module
    }
    function dismiss(id) {
        if (viewModel) viewModel.dismissRecommendation(id)
    }

    component HeaderButton: GhostButton {
        property var spec: ({})
        symbol: spec.symbol ?? ""
        text: spec.title ?? ""
        Accessible.name: spec.accessibilityLabel ?? ""
        Accessible.description: spec.accessibilityHint ?? ""
    }
    component TrailingText: Text {
        textFormat: Text.PlainText
        font: Theme.typo.mono
        color: Theme.ink.tertiary
    }
    component Section: ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
    }

    trailing: Component {
        RowLayout {
            spacing: 8
            HeaderButton {
                objectName: "exportButton"
                Layout.alignment: Qt.AlignVCenter
                spec: screen.activity.exportButton ?? ({})
                onClicked: screen.exportActivity()
            }
            HeaderButton {
                objectName: "clearButton"
                Layout.alignment: Qt.AlignVCenter
                spec: screen.activity.clearButton ?? ({})
                onClicked: screen.clearActivity()
            }
        }
    }

    // What the header's Export or Clear last did: where the export went, or why it did not.
    Text {
        objectName: "activityMessage"
        Layout.fillWidth: true
        visible: text.length > 0
        text: screen.activity.message ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.secondary
        wrapMode: Text.Wrap
    }

    // ---- 1. Metric strip
    MetricMosaicStrip {
        objectName: "activityMetrics"
        Layout.fillWidth: true
        items: (screen.activity.metrics ?? []).map(cell => ({
            label: cell.label, value: cell.value, detail: cell.detail, icon: cell.icon,
            accent: cell.accent && cell.accent.group ? cell.accent : ({ group: "ink", name: "quaternary" })
        }))
    }

    // ---- 2. Latest scan
    Section {
        objectName: "latestScanSection"
        visible: screen.activity.latestScanShown ?? false
        EyebrowHeader {
            eyebrow: screen.activity.latestScanEyebrow ?? ""
            title: screen.activity.latestScanTitle ?? ""
            trailing: Component {
                TrailingText {
                    objectName: "latestScanDate"
                    text: screen.activity.latestScanDateText ?? ""
                }
            }
        }
        // A positioner with explicit cell widths in a holder of no implicit width, so neither the
        // tiles' heights nor the grid's width feed back into the page's layout.
        Item {
            Layout.fillWidth: true
            implicitHeight: tileGrid.height
            Grid {
                id: tileGrid
                objectName: "moduleTileGrid"
                readonly property real cellWidth: Metrics.gridColumnWidth(width, false)
                width: parent.width
                columns: Math.max(1, Metrics.gridColumnCount(width, false))
                rowSpacing: 12
                columnSpacing: 12
                Repeater {
                    model: screen.activity.moduleTiles ?? []
                    delegate: ModuleBreakdownTile {
                        required property var modelData
                        width: tileGrid.cellWidth
                        module: modelData.module
                        title: modelData.title
                        bytesText: modelData.bytesText
                        countText: modelData.countText
                        unitText: modelData.unitText
                    }
                }
            }
        }
    }

    // ---- 3. Health history
    Section {
        objectName: "healthSection"
        visible: screen.health.shown ?? false
        EyebrowHeader {
            eyebrow: screen.health.eyebrow ?? ""
            title: screen.health.title ?? ""
            trailing: Component {
                TrailingText {
                    objectName: "healthDate"
                    text: screen.health.dateText ?? ""
                }
            }
        }
        MosaicCard {
            objectName: "healthCard"
            Layout.fillWidth: true
            implicitHeight: Math.max(182, healthRow.implicitHeight + 32)
            accent: screen.tokenColor(screen.health.accent)
            cornerRadius: 16
            RowLayout {
                id: healthRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 20
                ColumnLayout {
                    Layout.preferredWidth: 220
                    Layout.maximumWidth: 220
                    Layout.fillHeight: true
                    spacing: 4
                    Text {
                        objectName: "healthScore"
                        text: screen.health.scoreText ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.score
                        color: Theme.ink.primary
                    }
                    Text {
                        text: screen.health.caption ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                    }
                    Text {
                        objectName: "healthReason"
                        Layout.fillWidth: true
                        text: screen.health.reason ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }
                    RowLayout {
                        objectName: "healthDelta"
                        visible: screen.health.deltaShown ?? false
                        spacing: 4
                        SymbolIcon {
                            Layout.alignment: Qt.AlignVCenter
                            name: screen.health.deltaSymbol || "arrow.up.right"
                            pointSize: 10
                            weight: Font.DemiBold
                            color: screen.tokenColor(screen.health.deltaColor)
                            Accessible.ignored: true
                        }
                        Text {
                            objectName: "healthDeltaText"
                            text: screen.health.deltaText ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: screen.tokenColor(screen.health.deltaColor)
                        }
                    }
                }
                HealthTrendChart {
                    objectName: "healthTrendChart"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 150
                    scores: screen.health.scores ?? []
                    Accessible.role: Accessible.Chart
                    Accessible.name: screen.health.chartAccessibilityLabel ?? ""
                    Accessible.description: screen.health.chartAccessibilityValue ?? ""
                }
            }
        }
    }

    // ---- 4. Recommendations
    Section {
        objectName: "recommendationsSection"
        visible: screen.recommendations.shown ?? false
        EyebrowHeader {
            eyebrow: screen.recommendations.eyebrow ?? ""
            title: screen.recommendations.title ?? ""
            trailing: Component {
                Text {
                    objectName: "activeRecommendationCount"
                    text: screen.recommendations.trailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
        // As many columns of at least 420 points as fit, placed like the module tiles.
        Item {
            Layout.fillWidth: true
            visible: (screen.recommendations.cards ?? []).length > 0
            implicitHeight: cardGrid.height
            Grid {
                id: cardGrid
                objectName: "recommendationGrid"
                readonly property real cellWidth: (width - columnSpacing * (columns - 1)) / columns
                width: parent.width
                // Cards of one row share the tallest one's height.
                function rowHeight(index) {
                    const first = index - index % columns
                    let tallest = 0
                    for (let i = first; i < Math.min(first + columns, cardRepeater.count); ++i) {
                        const card = cardRepeater.itemAt(i)
                        if (card) tallest = Math.max(tallest, card.implicitHeight)
                    }
                    return tallest
                }
                columns: Math.max(1, Math.floor((width + 12) / (420 + 12)))
                rowSpacing: 12
                columnSpacing: 12
                Repeater {
                    id: cardRepeater
                    model: screen.recommendations.cards ?? []
                    delegate: RecommendationCard {
                        required property var modelData
                        required property int index
                        width: cardGrid.cellWidth
                        height: Math.max(implicitHeight, cardGrid.rowHeight(index))
                        rec: modelData
                        onReview: (module) => screen.review(module)
                        onDismiss: (id) => screen.dismiss(id)
                    }
                }
            }
        }
        MosaicCard {
            objectName: "dismissedList"
            Layout.fillWidth: true
            visible: (screen.recommendations.dismissedRows ?? []).length > 0
            implicitHeight: dismissedRows.implicitHeight
            accent: Theme.palette.sky
            cornerRadius: 16
            ColumnLayout {
                id: dismissedRows
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                Repeater {
                    model: screen.recommendations.dismissedRows ?? []
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            objectName: "dismissedRow"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 10
                            Layout.bottomMargin: 10
                            Item {
                                implicitWidth: 14
                                implicitHeight: dismissedIcon.implicitHeight
                                SymbolIcon {
                                    id: dismissedIcon
                                    anchors.centerIn: parent
                                    name: "minus.circle"
                                    pointSize: 11
                                    color: Theme.ink.quaternary
                                    Accessible.ignored: true
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.title
                                textFormat: Text.PlainText
                                font: Theme.typo.body
                                color: Theme.ink.secondary
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            Text {
                                text: modelData.dateText
                                textFormat: Text.PlainText
                                font: Theme.typo.mono
                                color: Theme.ink.tertiary
                            }
                        }
                        Hairline {
                            objectName: "dismissedDivider"
                            visible: modelData.dividerAfter
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                        }
                    }
                }
            }
        }
    }

    // ---- 5. Announcements
    Section {
        objectName: "announcementsSection"
        visible: screen.activity.announcementsShown ?? false
        EyebrowHeader {
            eyebrow: screen.activity.announcementsEyebrow ?? ""
            title: screen.activity.announcementsTitle ?? ""
        }
        MosaicCard {
            Layout.fillWidth: true
            implicitHeight: announcementRows.implicitHeight
            accent: Theme.palette.energy
            cornerRadius: 16
            ColumnLayout {
                id: announcementRows
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                Repeater {
                    model: screen.activity.announcements ?? []
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            objectName: "announcementRow"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 12
                            Layout.bottomMargin: 12
                            spacing: 12
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 6
                                width: 6
                                height: 6
                                radius: 3
                                color: Theme.palette.energy
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    font: Theme.typo.bodyStrong
                                    color: Theme.ink.primary
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData.detail
                                    textFormat: Text.PlainText
                                    font: Theme.typo.label
                                    color: Theme.ink.secondary
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        Hairline {
                            visible: modelData.dividerAfter
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                        }
                    }
                }
            }
        }
    }

    // ---- 6. Recent events, or the empty state
    Section {
        objectName: "eventsSection"
        visible: screen.activity.eventsShown ?? false
        EyebrowHeader {
            eyebrow: screen.activity.eventsEyebrow ?? ""
            title: screen.activity.eventsTitle ?? ""
        }
        MosaicCard {
            Layout.fillWidth: true
            implicitHeight: eventRows.implicitHeight
            accent: Theme.palette.brand
            cornerRadius: 16
            // Each row places its texts itself: a message's wrapped height and its module line
            // reach the row's height at once, so the divider never runs through a row (nested
            // layouts kept the heights of a pass made before the module lines were set).
            ColumnLayout {
                id: eventRows
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                Repeater {
                    model: screen.activity.events ?? []
                    delegate: Item {
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: eventRow.height + 24 + (eventDivider.visible ? eventDivider.height : 0)
                        Item {
                            id: eventRow
                            objectName: "eventRow"
                            x: 16
                            y: 12
                            width: parent.width - 32
                            height: Math.max(eventIcon.implicitHeight, eventTexts.height, eventDate.implicitHeight)
                            SymbolIcon {
                                id: eventIcon
                                x: (16 - width) / 2
                                name: modelData.symbol
                                pointSize: 12
                                color: screen.tokenColor(modelData.symbolColor)
                                Accessible.ignored: true
                            }
                            Column {
                                id: eventTexts
                                x: 16 + 12
                                // Room for at least 12 points before the date, beside the spacing.
                                width: Math.max(0, eventDate.x - 24 - x)
                                spacing: 2
                                Text {
                                    objectName: "eventMessage"
                                    width: parent.width
                                    text: modelData.message
                                    textFormat: Text.PlainText
                                    font: Theme.typo.body
                                    color: Theme.ink.primary
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                                Text {
                                    visible: text.length > 0
                                    width: parent.width
                                    text: modelData.moduleTitle
                                    textFormat: Text.PlainText
                                    font: Theme.typo.label
                                    color: Theme.ink.tertiary
                                    elide: Text.ElideRight
                                }
                            }
                            Text {
                                id: eventDate
                                x: parent.width - implicitWidth
                                text: modelData.dateText
                                textFormat: Text.PlainText
                                font: Theme.typo.mono
                                color: Theme.ink.tertiary
                            }
                        }
                        Hairline {
                            id: eventDivider
                            objectName: "eventDivider"
                            visible: modelData.dividerAfter
                            x: 16
                            y: eventRow.y + eventRow.height + 12
                            width: parent.width - 32
                        }
                    }
                }
            }
        }
    }
    EmptyState {
        objectName: "activityEmptyState"
        visible: screen.activity.emptyStateShown ?? false
        Layout.fillWidth: true
        icon: screen.activity.emptySymbol || "clock"
        title: screen.activity.emptyTitle ?? ""
        detail: screen.activity.emptyDetail ?? ""
        actionTitle: screen.activity.emptyActionTitle ?? ""
        action: function () { if (screen.viewModel) screen.viewModel.runVellScan() }
    }

    // ---- 7. Latest results
    Section {
        objectName: "latestResultsSection"
        visible: screen.activity.latestResultsShown ?? false
        EyebrowHeader {
            eyebrow: screen.activity.latestResultsEyebrow ?? ""
            title: screen.activity.latestResultsTitle ?? ""
            trailing: Component {
                Text {
                    objectName: "latestResultsTotal"
                    text: screen.activity.latestResultsTrailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.monoStrong
                    color: Theme.ink.primary
                }
            }
        }
        Loader {
            objectName: "latestResultsLoader"
            Layout.fillWidth: true
            active: screen.activity.latestResultsShown ?? false
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 12
                ResultsActionPanel {
                    objectName: "latestResultsPanel"
                    Layout.fillWidth: true
                    screens: screen.screens
                    scope: "report"
                    scopeName: screen.activity.latestResultsScopeName ?? ""
                }
                ResultsList {
                    objectName: "latestResultsList"
                    Layout.fillWidth: true
                    screens: screen.screens
                    scope: "report"
                    maxRows: screen.activity.latestResultsMaxRows ?? 30
                }
            }
        }
    }
}
