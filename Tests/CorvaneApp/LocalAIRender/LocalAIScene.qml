import QtQuick
import Corvane.App

// The local AI panel in the module screen's slot, in a detail pane's width, over stand-in screens'
// objects whose panel publisher serves `panel` (a presentation the presenter built on fixed findings)
// and records what the tiles' buttons ask for. The scene is as tall as the panel.
Item {
    id: scene

    property var panel: ({})
    property alias standIn: model
    readonly property alias slot: slot

    width: 960
    height: Math.max(200, slot.implicitHeight)

    QtObject {
        id: panelStandIn
        property var presentation: scene.panel
        function revealCandidate(id) { model.record("reveal:" + id) }
        function requestTrash(id) { model.record("trash:" + id) }
    }

    QtObject {
        id: model
        objectName: "standIn"
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function makeLocalAIPanelModel() { return panelStandIn }
    }

    ModuleSlot {
        id: slot
        width: parent.width
        name: "localAIBlock"
        properties: ({ screens: model })
    }
}
