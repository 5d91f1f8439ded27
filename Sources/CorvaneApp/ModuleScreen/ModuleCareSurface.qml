import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// A module's care surface: the page header with the scan button, then the sections in the order
// the presenter lists them (tool banner, hero, live card, the module's own blocks, the workflow
// grid or the applications section, protection data, the storage map, results). A section not
// listed is hidden and takes no space. The blocks other screens provide sit in named slots.
ScreenFrame {
    id: surface

    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    property var screen: ({})
    readonly property string module: screen.module ?? "clean"
    readonly property var sections: screen.sections ?? []
    readonly property var results: screen.results ?? ({})
    readonly property var style: Theme.modules[module] ?? Theme.modules.fallback
    readonly property real pageHeight: flickable.contentHeight
    // The banner's tool when the page last looked; the page scrolls only when it changes.
    property string shownToolID: ""

    function shows(section) { return sections.indexOf(section) >= 0 }

    eyebrow: screen.eyebrow ?? ""
    title: screen.title ?? ""

    trailing: Component {
        PrimaryButton {
            objectName: "moduleScanButton"
            tone: "brand"
            symbol: surface.screen.scanButton ? surface.screen.scanButton.symbol : ""
            text: surface.screen.scanButton ? surface.screen.scanButton.title : ""
            enabled: surface.screen.scanButton ? surface.screen.scanButton.enabled : false
            Accessible.name: surface.screen.scanButton ? surface.screen.scanButton.accessibilityLabel : ""
            Accessible.description: surface.screen.scanButton ? surface.screen.scanButton.accessibilityHint : ""
            onClicked: if (surface.viewModel) surface.viewModel.runModuleScan(surface.module)
        }
    }

    // A new tool scope brings its banner to the top of the surface.
    readonly property string bannerToolID: screen.banner ? screen.banner.toolID : ""
    onBannerToolIDChanged: {
        const changed = bannerToolID !== shownToolID
        shownToolID = bannerToolID
        if (changed && bannerToolID !== "") Qt.callLater(scrollToBanner)
    }
    Component.onCompleted: {
        shownToolID = bannerToolID
        appear()
    }
    // The apps page reads the inventory when it comes on screen and none is read or being read.
    onModuleChanged: appear()
    // The module the page last came on screen for: one appearance, one read at most.
    property string appearedModule: ""
    function appear() {
        if (module === appearedModule) return
        appearedModule = module
        if (viewModel && (screen.loadsAppInventoryOnAppear ?? false)) viewModel.loadInstalledApps()
    }
    function scrollToBanner() {
        const target = Math.max(0, Math.min(banner.y + 12, flickable.contentHeight - flickable.height))
        if (Theme.reduceMotion) {
            flickable.contentY = target
        } else {
            scrollAnimation.to = target
            scrollAnimation.restart()
        }
    }
    NumberAnimation {
        id: scrollAnimation
        target: surface.flickable
        property: "contentY"
        duration: 400
        easing.type: Easing.InOutQuad
    }

    ModuleToolBanner {
        id: banner
        objectName: "active-tool-banner"
        Layout.fillWidth: true
        visible: surface.shows("toolBanner")
        banner: surface.screen.banner ?? ({})
        onExitRequested: if (surface.viewModel) surface.viewModel.exitToolScope()
    }
    ModuleHero {
        objectName: "moduleHero"
        Layout.fillWidth: true
        visible: surface.shows("hero")
        hero: surface.screen.hero ?? ({})
        module: surface.module
    }
    ModuleLiveStatus {
        objectName: "moduleLiveStatus"
        Layout.fillWidth: true
        visible: surface.shows("liveStatus")
        live: surface.screen.live ?? ({})
        module: surface.module
        onCancelRequested: if (surface.viewModel) surface.viewModel.cancelVellScan()
    }
    ModuleSlot {
        visible: filled && surface.shows("localAIBlock")
        name: "localAIBlock"
        properties: ({ screens: surface.screens })
    }
    ModuleSlot {
        visible: filled && surface.shows("siliconHealthBlock")
        name: "siliconHealthBlock"
        properties: ({ screens: surface.screens })
    }
    Loader {
        objectName: "siliconHealthExtras"
        Layout.fillWidth: true
        active: surface.shows("siliconHealthExtras") && surface.screens !== null
        visible: active
        sourceComponent: SiliconHealthExtraCards {
            model: surface.screens.makeSiliconHealthExtrasModel()
        }
    }
    ModuleSlot {
        visible: filled && surface.shows("appInventory")
        name: "appInventory"
        properties: ({ screens: surface.screens })
    }

    // ---- Workflow grid
    ColumnLayout {
        objectName: "workflowGrid"
        Layout.fillWidth: true
        visible: surface.shows("workflowGrid")
        spacing: 12
        EyebrowHeader {
            eyebrow: surface.screen.workflowEyebrow ?? ""
            title: surface.screen.workflowTitle ?? ""
            trailing: Component {
                Text {
                    text: surface.screen.workflowTrailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
        TileGrid {
            id: toolGrid
            Layout.fillWidth: true
            toolCards: true
            model: surface.screen.workflowTiles ?? []
            delegate: HoverLiftButton {
                id: tool
                required property var modelData
                objectName: "workflowTile_" + modelData.toolID
                liftScale: 1.015
                lift: 5
                tint: "black"
                width: toolGrid.tileWidth
                implicitHeight: workflowTile.implicitHeight
                Accessible.name: modelData.accessibilityLabel + ", " + modelData.accessibilityValue
                Accessible.description: modelData.accessibilityHint
                onActivated: if (surface.viewModel) surface.viewModel.launchToolNamed(tool.modelData.toolID)
                WorkflowTile {
                    id: workflowTile
                    anchors.fill: parent
                    tile: tool.modelData
                    tileAccent: surface.style.accent
                }
            }
        }
    }

    // ---- Protection data
    ColumnLayout {
        objectName: "databaseSection"
        Layout.fillWidth: true
        visible: surface.shows("databases")
        spacing: 12
        EyebrowHeader {
            eyebrow: surface.screen.databaseEyebrow ?? ""
            title: surface.screen.databaseTitle ?? ""
            trailing: Component {
                QuietButton {
                    objectName: "databaseRefresh"
                    text: surface.screen.databaseRefreshTitle ?? ""
                    Accessible.name: surface.screen.databaseRefreshAccessibilityLabel ?? ""
                    Accessible.description: surface.screen.databaseRefreshAccessibilityHint ?? ""
                    onClicked: if (surface.viewModel) surface.viewModel.refreshDatabaseStatus()
                }
            }
        }
        TileGrid {
            id: databaseGrid
            Layout.fillWidth: true
            model: surface.screen.databaseTiles ?? []
            delegate: DatabaseTile {
                required property var modelData
                objectName: "databaseTile_" + modelData.id
                width: databaseGrid.tileWidth
                tile: modelData
            }
        }
    }

    // ---- Quarantine
    ModuleSlot {
        visible: filled && surface.shows("quarantine")
        active: surface.shows("quarantine")
        name: "guardQuarantine"
        properties: ({ screens: surface.screens, viewModel: surface.viewModel })
    }

    // ---- Storage map
    Loader {
        objectName: "storageMapSlot"
        Layout.fillWidth: true
        active: surface.shows("storageMapView")
        visible: active
        sourceComponent: StorageMapTreemapView {
            viewModel: surface.viewModel
            module: "storageMap"
        }
    }
    ModuleSlot {
        visible: filled && surface.shows("storageMapBlock")
        name: "storageMapBlock"
        properties: ({ screens: surface.screens })
    }

    // ---- Results
    ColumnLayout {
        objectName: "resultsSection"
        Layout.fillWidth: true
        visible: surface.shows("results")
        spacing: 12
        EyebrowHeader {
            eyebrow: surface.results.eyebrow ?? ""
            title: surface.results.title ?? ""
            trailing: Component {
                Text {
                    objectName: "resultsTrailing"
                    text: surface.results.trailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
        ScanIssuesPanel {
            Layout.fillWidth: true
            visible: surface.results.showsIssues ?? false
            panel: surface.screen.issuesPanel ?? ({})
        }
        Loader {
            Layout.fillWidth: true
            active: surface.results.body === "list"
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 12
                ResultsActionPanel {
                    Layout.fillWidth: true
                    screens: surface.screens
                    scope: surface.module
                    scopeName: surface.results.scopeName ?? ""
                }
                ResultsList {
                    Layout.fillWidth: true
                    screens: surface.screens
                    scope: surface.module
                    maxRows: 30
                }
            }
        }
        ModuleProgressBlock {
            objectName: "moduleProgressBlock"
            Layout.fillWidth: true
            visible: surface.results.body === "progress"
            block: surface.results.progress ?? ({})
            module: surface.module
        }
        EmptyState {
            objectName: "moduleEmptyState"
            visible: surface.results.body === "empty"
            icon: surface.results.empty ? surface.results.empty.icon : "tray"
            title: surface.results.empty ? surface.results.empty.title : ""
            detail: surface.results.empty ? surface.results.empty.detail : ""
            actionTitle: surface.results.empty && surface.results.empty.actionTitle !== "" ? surface.results.empty.actionTitle : undefined
            action: surface.results.empty && surface.results.empty.actionTitle !== ""
                    ? function () { if (surface.viewModel) surface.viewModel.runModuleScan(surface.module) } : null
        }
    }
}
