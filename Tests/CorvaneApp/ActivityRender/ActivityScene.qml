import QtQuick
import Corvane.App

// The activity screen in a detail pane's width over a stand-in view model: `activity`, `page` and
// `panel` are presentations the presenters built on fixed records; the stand-in records the
// operations the screen calls. The scene is as tall as the page.
Item {
    id: scene

    property var activity: ({})
    property var page: ({})
    property var panel: ({})
    property alias standIn: model

    width: 1000
    height: screen.pageHeight

    QtObject {
        id: publisherStandIn
        property var presentation: scene.activity
    }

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
        function cleanSafeItems(scope, name) { model.record("cleanSafe:" + name) }
        function reviewBatch(scope, name) { model.record("reviewBatch:" + name) }
        function cancelCompare() { model.record("cancelCompare") }
        function dismissCompareMessage() { model.record("dismissCompareMessage") }
    }

    QtObject {
        id: screensStandIn
        property var activityScreen: publisherStandIn
        property var reviews: reviewsStandIn
    }

    QtObject {
        id: model
        objectName: "standIn"
        property string selectedModule: "activity"
        property bool pendingClearActivityConfirmation: false
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function activityExportSuggestion() { return "file:///home/someone/Documents/Corvane-activity-export.json" }
        function exportActivityToAndReveal(file) { record("export:" + file); return true }
        function dismissRecommendation(id) { record("dismiss:" + id) }
        function runVellScan() { record("runVellScan") }
    }

    ActivityScreen {
        id: screen
        objectName: "activityScreen"
        anchors.fill: parent
        viewModel: model
        screens: screensStandIn
    }
}
