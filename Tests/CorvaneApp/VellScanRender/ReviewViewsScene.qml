import QtQuick
import QtQuick.Layouts
import Corvane.App

// The shared review views as the module screen places them, over the same stand-in as the VellScan
// scene: the results action panel, a progress meter, an issues panel and the results list of one
// module's findings.
Item {
    id: scene

    property var vellScan: ({})
    property var page: ({})
    property var panel: ({})
    property var meter: ({})
    property var issues: ({})
    property alias standIn: model

    width: 1000
    height: column.implicitHeight + 40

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

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: scene.width - 40
        spacing: 16
        ResultsActionPanel {
            objectName: "actionPanel"
            Layout.fillWidth: true
            screens: screensStandIn
            scope: "clean"
            scopeName: "Clean"
        }
        ScanProgressMeter {
            objectName: "meter"
            Layout.fillWidth: true
            meter: scene.meter
        }
        ScanIssuesPanel {
            Layout.fillWidth: true
            panel: scene.issues
        }
        ResultsList {
            objectName: "moduleResults"
            Layout.fillWidth: true
            screens: screensStandIn
            scope: "clean"
        }
    }
}
