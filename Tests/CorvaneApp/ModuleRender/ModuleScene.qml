import QtQuick
import Corvane.App

// The module screen in a detail pane's width over a stand-in view model: `screen`, `page`, `panel`
// and the notices are presentations the presenters built on fixed records; the stand-in records
// the operations the screen calls. The scene is as tall as the page (at least a window's height,
// so a sheet has room).
Item {
    id: scene

    property var screen: ({})
    property var page: ({})
    property var panel: ({})
    // The applications section's presentation, served by the stand-in's section model.
    property var inventory: ({})
    // The uninstall review sheet's presentation and file list (the screens' `uninstallReview`).
    property var review: ({})
    property var reviewRows: null
    property alias standIn: model
    readonly property alias moduleScreen: moduleScreen

    width: 1000
    height: Math.max(720, moduleScreen.pageHeight)

    QtObject {
        id: reviewsStandIn
        property int revision: 0
        property bool compareSheetPresented: false
        property string compareMessage: ""
        function resultsPage(scope, rows, groups, maxRows) { return scene.page }
        function actionPanel(scope, scopeName) { return scene.panel }
        function runPrimaryAction(scope, id) { model.record("primary:" + scope) }
        function revealCandidate(scope, id) { model.record("reveal:" + scope) }
        function compareCandidate(scope, id) { model.record("compare:" + scope) }
        function cleanSafeItems(scope, name) { model.record("cleanSafe:" + scope + ":" + name) }
        function reviewBatch(scope, name) { model.record("reviewBatch:" + scope + ":" + name) }
        function cancelCompare() { model.record("cancelCompare") }
        function dismissCompareMessage() { model.record("dismissCompareMessage") }
    }

    QtObject {
        id: inventoryStandIn
        property var presentation: scene.inventory
        property string query: ""
        property bool active: false
        function select(path) { model.record("select:" + path) }
        function clearQuery() { model.record("clearQuery") }
        function loadInstalledApps() { model.record("inventoryLoad") }
        function requestUninstall() { model.record("requestUninstall") }
    }

    QtObject {
        id: model
        objectName: "standIn"
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function runModuleScan(module) { record("runModuleScan:" + module) }
        function cancelVellScan() { record("cancelVellScan") }
        function launchToolNamed(id) { record("launch:" + id) }
        function exitToolScope() { record("exitToolScope") }
        function refreshDatabaseStatus() { record("refreshDatabaseStatus") }
        function cancelAppUninstall() { record("cancelAppUninstall") }
        function dismissAppUpdateInstall() { record("dismissAppUpdateInstall") }
        function loadInstalledApps() { record("loadInstalledApps") }
        function executeAutoSelectedActions() { record("executeAutoSelectedActions") }
        function cancelAppUninstallReview() { record("cancelAppUninstallReview") }
        function confirmAppUninstallReview(id) { record("confirmAppUninstallReview:" + id) }
    }

    QtObject {
        id: screensStandIn
        property var reviews: reviewsStandIn
        property var moduleScreen: scene.screen
        function makeAppInventoryModel() { return inventoryStandIn }
        property var uninstallReview: ({ value: scene.review, rows: scene.reviewRows })
    }

    ModuleScreen {
        id: moduleScreen
        objectName: "moduleScreen"
        anchors.fill: parent
        viewModel: model
        screens: screensStandIn
    }
}
