import QtQuick
import Corvane.App

// The dashboard in a detail pane's width over a stand-in of the screens' objects that holds a fixed
// presentation and a stand-in view model that records the operations the screen calls. The scene is as tall as the page.
Item {
    id: scene

    property var dashboard: ({})
    property alias standIn: model

    width: 1000
    height: screen.pageHeight

    QtObject {
        id: screensStandIn
        property var dashboard: scene.dashboard
    }

    QtObject {
        id: model
        objectName: "standIn"
        property string selectedModule: "dashboard"
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function runVellScan() { record("runVellScan") }
        function pauseVellScan() { record("pauseVellScan") }
        function resumeVellScan() { record("resumeVellScan") }
        function cancelVellScan() { record("cancelVellScan") }
    }

    DashboardScreen {
        id: screen
        objectName: "dashboardScreen"
        anchors.fill: parent
        viewModel: model
        screens: screensStandIn
    }
}
