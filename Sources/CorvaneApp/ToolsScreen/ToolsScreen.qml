import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The tools page: stats, search, recently launched tools, module shortcuts, the Screen Cleaning
// card (direct edition) and the tool library grouped by module. Everything shown comes from the
// tools model's presentation; clicks go to the model, which forwards them to the view model.
ScreenFrame {
    id: screen
    objectName: "toolsScreen"

    // ToolsScreenModel (or a stand-in with the same members).
    property QtObject tools: null
    // Handed to the Screen Cleaning card; none: the card makes its own controller.
    property QtObject cleaningController: null
    property QtObject viewModel: null
    readonly property var p: tools ? tools.presentation : ({})
    readonly property var t: tools ? tools.texts : ({})
    readonly property real pageHeight: flickable.contentHeight

    // Adaptive columns: as many as fit at the minimum width, all of one width (8 points apart).
    function columnsFor(width, minimum) { return Math.max(1, Math.floor((width + 8) / (minimum + 8))) }
    function cellWidth(width, minimum) {
        const columns = columnsFor(width, minimum)
        return Math.max(0, (width - 8 * (columns - 1)) / columns)
    }

    eyebrow: t.eyebrow ?? ""
    title: t.title ?? ""
    summary: p.summary ?? ""
    trailing: headerControls

    Component {
        id: headerControls
        RowLayout {
            spacing: 8
            GhostButton {
                objectName: "toolsSettings"
                text: screen.t.settings ?? ""
                Accessible.name: screen.t.settingsAccessibilityLabel ?? ""
                Accessible.description: screen.t.settingsHint ?? ""
                onClicked: screen.tools.openSettings()
            }
            PrimaryButton {
                objectName: "toolsRunVellScan"
                symbol: "bolt.fill"
                text: screen.t.run ?? ""
                enabled: screen.p.runEnabled ?? true
                Accessible.name: screen.t.runAccessibilityLabel ?? ""
                Accessible.description: screen.t.runHint ?? ""
                onClicked: screen.tools.runVellScan()
            }
        }
    }

    MetricMosaicStrip {
        Layout.fillWidth: true
        items: (screen.p.stats ?? []).map(stat => ({ label: stat.label, value: stat.value, detail: stat.detail,
                                                     icon: stat.symbol, accent: { group: "palette", name: stat.accent } }))
    }

    Panel {
        Layout.fillWidth: true
        padded: false
        implicitHeight: searchRow.implicitHeight + 16
        // The search bar is the field: its ring is drawn inside the panel, which clips what lies outside.
        FocusRing {
            shown: search.activeFocus
            anchors.margins: 1
            controlRadius: Theme.radius.panel - 1
            cornerRadius: Theme.radius.panel - 1
        }
        RowLayout {
            id: searchRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            SymbolIcon { name: "magnifyingglass"; pointSize: 13; color: Theme.ink.tertiary; Accessible.ignored: true }
            TextInput {
                id: search
                objectName: "toolSearch"
                readonly property bool findTarget: true
                Layout.fillWidth: true
                // Reached by Tab and Shift+Tab like every control, not only by Ctrl+F.
                activeFocusOnTab: true
                text: screen.p.query ?? ""
                font: Theme.typo.body
                color: Theme.ink.primary
                selectByMouse: true
                clip: true
                Accessible.role: Accessible.EditableText
                Accessible.name: screen.t.searchAccessibilityLabel ?? ""
                Accessible.description: screen.t.searchHint ?? ""
                onTextEdited: screen.tools.setQuery(text)
                Text {
                    anchors.fill: parent
                    visible: search.text === ""
                    text: screen.t.searchPlaceholder ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
            }
            ButtonArea {
                objectName: "toolSearchClear"
                visible: screen.p.showsClearButton ?? false
                implicitWidth: 18
                implicitHeight: 18
                focusRingRadius: width / 2
                Accessible.name: screen.t.clearSearchAccessibilityLabel ?? ""
                Accessible.description: screen.t.clearSearchHint ?? ""
                // The button goes with the query: the focus stays in the search bar, on the field.
                onActivated: {
                    const hadFocus = activeFocus
                    screen.tools.setQuery("")
                    if (hadFocus) search.forceActiveFocus(Qt.TabFocusReason)
                }
                SymbolIcon { anchors.centerIn: parent; name: "xmark.circle.fill"; pointSize: 13; color: Theme.ink.tertiary }
            }
        }
    }

    ColumnLayout {
        objectName: "frequentSection"
        Layout.fillWidth: true
        visible: (screen.p.frequent ?? []).length > 0
        spacing: 12
        EyebrowHeader { Layout.fillWidth: true; eyebrow: screen.t.frequentEyebrow ?? ""; title: screen.t.frequentTitle ?? "" }
        Flow {
            id: frequentGrid
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: screen.p.frequent ?? []
                delegate: HoverLiftButton {
                    required property var modelData
                    objectName: "recentTool-" + modelData.toolID
                    width: screen.cellWidth(frequentGrid.width, 176)
                    Accessible.name: modelData.accessibilityLabel
                    Accessible.description: modelData.accessibilityHint
                    ToolCard { anchors.fill: parent; module: modelData.module; title: modelData.displayName; findingCount: modelData.findingCount }
                    implicitHeight: 88
                    onActivated: screen.tools.launchTool(modelData.toolID)
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        EyebrowHeader { Layout.fillWidth: true; eyebrow: screen.t.shortcutsEyebrow ?? ""; title: screen.t.shortcutsTitle ?? "" }
        Flow {
            id: shortcutGrid
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: screen.p.shortcuts ?? []
                delegate: HoverLiftButton {
                    required property var modelData
                    objectName: "shortcut-" + modelData.module
                    width: screen.cellWidth(shortcutGrid.width, 200)
                    implicitHeight: 96
                    Accessible.name: modelData.accessibilityLabel
                    Accessible.description: modelData.accessibilityValue + ". " + modelData.accessibilityHint
                    ShortcutTile { anchors.fill: parent; module: modelData.module; title: modelData.title; findingCount: modelData.findingCount }
                    onActivated: screen.tools.openShortcut(modelData.module)
                }
            }
        }
    }

    Loader {
        Layout.fillWidth: true
        active: screen.p.showsScreenCleaning ?? false
        visible: active
        sourceComponent: ScreenCleaningCard { controller: screen.cleaningController; viewModel: screen.viewModel }
    }

    ColumnLayout {
        objectName: "toolLibrary"
        Layout.fillWidth: true
        spacing: 12
        EyebrowHeader {
            Layout.fillWidth: true
            eyebrow: screen.t.libraryEyebrow ?? ""
            title: screen.t.libraryTitle ?? ""
            trailing: Component {
                Text { text: screen.p.libraryCountText ?? ""; textFormat: Text.PlainText; font: Theme.typo.label; color: Theme.ink.tertiary }
            }
        }
        Repeater {
            model: screen.p.groups ?? []
            delegate: ColumnLayout {
                id: group
                required property var modelData
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    SymbolIcon { name: (Theme.modules[group.modelData.module] ?? Theme.modules.fallback).surfaceIcon; pointSize: 12; weight: Font.Medium; color: Theme.palette.brand; Accessible.ignored: true }
                    Text { text: group.modelData.title; textFormat: Text.PlainText; font: Theme.typo.bodyStrong; color: Theme.ink.primary }
                    Text { text: group.modelData.countText; textFormat: Text.PlainText; font: Theme.typo.mono; color: Theme.ink.tertiary }
                    Hairline { Layout.fillWidth: true }
                }
                Flow {
                    id: libraryGrid
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: group.modelData.tools
                        delegate: HoverLiftButton {
                            required property var modelData
                            objectName: "libraryTool-" + modelData.toolID
                            width: screen.cellWidth(libraryGrid.width, 176)
                            implicitHeight: 88
                            Accessible.name: modelData.accessibilityLabel
                            Accessible.description: modelData.accessibilityValue + ". " + modelData.accessibilityHint
                            ToolCard { anchors.fill: parent; module: modelData.module; title: modelData.displayName; findingCount: modelData.findingCount }
                            onActivated: screen.tools.launchTool(modelData.toolID)
                        }
                    }
                }
            }
        }
        EmptyState {
            objectName: "toolsEmpty"
            Layout.fillWidth: true
            visible: screen.p.showsEmptyState ?? false
            icon: "magnifyingglass"
            title: screen.p.emptyTitle ?? ""
            detail: screen.t.emptyDetail ?? ""
            actionTitle: (screen.p.showsClearSearch ?? false) ? (screen.t.clearSearch ?? "") : undefined
            action: (screen.p.showsClearSearch ?? false) ? function () { screen.tools.setQuery("") } : null
        }
    }
}
