import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// A module's care surface: the page header with the scan button, then the sections in the order
// the presenter lists them (tool banner, hero, live card, the module's own blocks, the workflow
// grid or the applications section, protection data, the storage map, results). A section not
// listed is hidden and takes no space. The blocks other screens provide sit in named slots.
ScreenFrame {
    id: page

    property var viewModel: null
    property var screen: ({})
    readonly property string module: screen.module ?? "clean"
    readonly property var sections: screen.sections ?? []
    readonly property var results: screen.results ?? ({})
    readonly property var style: Theme.modules[module] ?? Theme.modules.fallback
    readonly property real pageHeight: flickable.contentHeight
    // The banner's tool when the page last looked; the page scrolls only when it changes.
    property string shownToolID: ""

    function shows(section) { return sections.indexOf(section) >= 0 }
    function gridColumns(width, minimum) { return Math.max(1, Math.floor((width + 12) / (minimum + 12))) }

    eyebrow: screen.eyebrow ?? ""
    title: screen.title ?? ""

    trailing: Component {
        PrimaryButton {
            objectName: "moduleScanButton"
            tone: "brand"
            symbol: page.screen.scanButton ? page.screen.scanButton.symbol : ""
            text: page.screen.scanButton ? page.screen.scanButton.title : ""
            enabled: page.screen.scanButton ? page.screen.scanButton.enabled : false
            Accessible.name: page.screen.scanButton ? page.screen.scanButton.accessibilityLabel : ""
            Accessible.description: page.screen.scanButton ? page.screen.scanButton.accessibilityHint : ""
            onClicked: if (page.viewModel) page.viewModel.runModuleScan(page.module)
        }
    }

    // A new tool scope brings its banner to the top of the page.
    readonly property string bannerToolID: screen.banner ? screen.banner.toolID : ""
    onBannerToolIDChanged: {
        const changed = bannerToolID !== shownToolID
        shownToolID = bannerToolID
        if (changed && bannerToolID !== "") Qt.callLater(scrollToBanner)
    }
    Component.onCompleted: shownToolID = bannerToolID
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
        target: page.flickable
        property: "contentY"
        duration: 400
        easing.type: Easing.InOutQuad
    }

    ModuleToolBanner {
        id: banner
        objectName: "active-tool-banner"
        Layout.fillWidth: true
        visible: page.shows("toolBanner")
        banner: page.screen.banner ?? ({})
        onExitRequested: if (page.viewModel) page.viewModel.exitToolScope()
    }
    ModuleHero {
        objectName: "moduleHero"
        Layout.fillWidth: true
        visible: page.shows("hero")
        hero: page.screen.hero ?? ({})
        module: page.module
    }
    ModuleLiveStatus {
        objectName: "moduleLiveStatus"
        Layout.fillWidth: true
        visible: page.shows("liveStatus")
        live: page.screen.live ?? ({})
        module: page.module
        onCancelRequested: if (page.viewModel) page.viewModel.cancelVellScan()
    }
    ModuleSlot {
        visible: filled && page.shows("localAIBlock")
        name: "localAIBlock"
        properties: ({ viewModel: page.viewModel })
    }
    ModuleSlot {
        visible: filled && page.shows("siliconHealthBlock")
        name: "siliconHealthBlock"
        properties: ({ viewModel: page.viewModel })
    }
    Loader {
        objectName: "siliconHealthExtras"
        Layout.fillWidth: true
        active: page.shows("siliconHealthExtras") && page.viewModel !== null
        visible: active
        sourceComponent: SiliconHealthExtraCards {
            model: page.viewModel.makeSiliconHealthExtrasModel()
        }
    }
    ModuleSlot {
        visible: filled && page.shows("appInventory")
        name: "appInventory"
        properties: ({ viewModel: page.viewModel })
    }

    // ---- Workflow grid
    ColumnLayout {
        objectName: "workflowGrid"
        Layout.fillWidth: true
        visible: page.shows("workflowGrid")
        spacing: 12
        EyebrowHeader {
            eyebrow: page.screen.workflowEyebrow ?? ""
            title: page.screen.workflowTitle ?? ""
            trailing: Component {
                Text {
                    text: page.screen.workflowTrailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
        GridLayout {
            id: toolGrid
            Layout.fillWidth: true
            columns: page.gridColumns(width, 320)
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: page.screen.workflowTiles ?? []
                delegate: HoverLift {
                    id: tool
                    required property var modelData
                    objectName: "workflowTile_" + modelData.toolID
                    liftScale: 1.015
                    lift: 5
                    tint: "black"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: workflowTile.implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.accessibilityLabel + ", " + modelData.accessibilityValue
                    Accessible.description: modelData.accessibilityHint
                    WorkflowTile {
                        id: workflowTile
                        anchors.fill: parent
                        tile: tool.modelData
                        tileAccent: page.style.accent
                    }
                    TapHandler {
                        onTapped: if (page.viewModel) page.viewModel.launchToolNamed(tool.modelData.toolID)
                    }
                }
            }
        }
    }

    // ---- Protection data
    ColumnLayout {
        objectName: "databaseSection"
        Layout.fillWidth: true
        visible: page.shows("databases")
        spacing: 12
        EyebrowHeader {
            eyebrow: page.screen.databaseEyebrow ?? ""
            title: page.screen.databaseTitle ?? ""
            trailing: Component {
                QuietButton {
                    objectName: "databaseRefresh"
                    text: page.screen.databaseRefreshTitle ?? ""
                    Accessible.name: page.screen.databaseRefreshAccessibilityLabel ?? ""
                    Accessible.description: page.screen.databaseRefreshAccessibilityHint ?? ""
                    onClicked: if (page.viewModel) page.viewModel.refreshDatabaseStatus()
                }
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: page.gridColumns(width, 250)
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: page.screen.databaseTiles ?? []
                delegate: DatabaseTile {
                    required property var modelData
                    objectName: "databaseTile_" + modelData.id
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    tile: modelData
                }
            }
        }
    }

    // ---- Storage map
    Loader {
        objectName: "storageMapView"
        Layout.fillWidth: true
        active: page.shows("storageMapView")
        visible: active
        sourceComponent: StorageMapTreemapView {
            viewModel: page.viewModel
            module: "storageMap"
        }
    }
    ModuleSlot {
        visible: filled && page.shows("storageMapBlock")
        name: "storageMapBlock"
        properties: ({ viewModel: page.viewModel })
    }

    // ---- Results
    ColumnLayout {
        objectName: "resultsSection"
        Layout.fillWidth: true
        visible: page.shows("results")
        spacing: 12
        EyebrowHeader {
            eyebrow: page.results.eyebrow ?? ""
            title: page.results.title ?? ""
            trailing: Component {
                Text {
                    objectName: "resultsTrailing"
                    text: page.results.trailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
        ScanIssuesPanel {
            Layout.fillWidth: true
            visible: page.results.showsIssues ?? false
            panel: page.screen.issuesPanel ?? ({})
        }
        Loader {
            Layout.fillWidth: true
            active: page.results.body === "list"
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 12
                ResultsActionPanel {
                    Layout.fillWidth: true
                    viewModel: page.viewModel
                    scope: page.module
                    scopeName: page.results.scopeName ?? ""
                }
                ResultsList {
                    Layout.fillWidth: true
                    viewModel: page.viewModel
                    scope: page.module
                    maxRows: 30
                }
            }
        }
        ModuleProgressBlock {
            objectName: "moduleProgressBlock"
            Layout.fillWidth: true
            visible: page.results.body === "progress"
            block: page.results.progress ?? ({})
            module: page.module
        }
        EmptyState {
            objectName: "moduleEmptyState"
            visible: page.results.body === "empty"
            icon: page.results.empty ? page.results.empty.icon : "tray"
            title: page.results.empty ? page.results.empty.title : ""
            detail: page.results.empty ? page.results.empty.detail : ""
            actionTitle: page.results.empty && page.results.empty.actionTitle !== "" ? page.results.empty.actionTitle : undefined
            action: page.results.empty && page.results.empty.actionTitle !== ""
                    ? function () { if (page.viewModel) page.viewModel.runModuleScan(page.module) } : null
        }
    }
}
