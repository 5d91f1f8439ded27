import QtQuick
import Corvane.App

// The tools page in a detail pane's width over a stand-in that holds a fixed presentation and
// records what the page asks of it; the card gets the controller the test made.
Item {
    id: scene

    property var presentation: ({})
    property var texts: ({})
    property QtObject controller: null
    property alias standIn: model

    width: 1000
    height: page.pageHeight

    QtObject {
        id: model
        property var presentation: scene.presentation
        property var texts: scene.texts
        property var calls: []
        function record(call) { calls = calls.concat([call]) }
        function setQuery(query) { record("setQuery:" + query) }
        function openSettings() { record("openSettings") }
        function runVellScan() { record("runVellScan") }
        function openShortcut(module) { record("openShortcut:" + module) }
        function launchTool(id) { record("launchTool:" + id) }
    }

    ToolsScreen {
        id: page
        anchors.fill: parent
        tools: model
        cleaningController: scene.controller
    }
}
