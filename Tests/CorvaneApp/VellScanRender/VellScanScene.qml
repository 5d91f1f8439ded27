import QtQuick
import Corvane.App

// The VellScan screen in a detail pane's width over a stand-in view model: `vellScan`, `page` and
// `panel` are presentations the presenters built on fixed records; the stand-in records the
// operations the screen and its results list call. The scene is as tall as the page.
Item {
    id: scene

    property var vellScan: ({})
    property var page: ({})
    property var panel: ({})
    property alias standIn: model

    width: 1000
    height: screen.pageHeight

    QtObject {
        id: reviewsStandIn
        property var vellScan: scene.vellScan
        property int revision: 0
        property bool compareSheetPresented: false
        property string compareMessage: ""
        function resultsPage(scope, rows, groups, maxRows) { return scene.page }
        function actionPanel(scope, scopeName) { return scene.panel }
        function runPrimaryAction(scope, id) { model.record("primary:" + scope) }
        function revealCandidate(scope, id) { model.record("reveal:" + scope) }
        function compareCandidate(scope, id) { model.record("compare:" + scope) }
        function cleanSafeItems(scope, name) { model.record("cleanSafe:" + name) }
        function reviewBatch(scope, name) { model.record("reviewBatch:" + name) }
        function cancelCompare() { model.record("cancelCompare") }
        function dismissCompareMessage() { model.record("dismissCompareMessage") }
    }

    QtObject {
        id: screensStandIn
        property var reviews: reviewsStandIn
    }

    QtObject {
        id: model
        objectName: "standIn"
        property string selectedModule: "vellScan"
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function runVellScan() { record("runVellScan") }
        function pauseVellScan() { record("pauseVellScan") }
        function resumeVellScan() { record("resumeVellScan") }
        function cancelVellScan() { record("cancelVellScan") }
        function setVellScanDepth(depth) { record("depth:" + depth) }
        function executeAutoSelectedActions() { record("executeAutoSelectedActions") }
        function pauseActionExecution() { record("pauseActionExecution") }
        function resumeActionExecution() { record("resumeActionExecution") }
        function cancelActionExecution() { record("cancelActionExecution") }
    }

    VellScanScreen {
        id: screen
        objectName: "vellScanScreen"
        anchors.fill: parent
        viewModel: model
        screens: screensStandIn
    }
}
