import QtQuick
import Corvane.UI
import Corvane.App

// The battery and disk health block in a detail pane's width over a stand-in model that holds a
// fixed presentation and records refresh requests.
Item {
    id: scene

    property var presentation: ({})
    property alias standIn: model

    width: 1000
    height: cards.implicitHeight + 40

    AuroraBackdrop { anchors.fill: parent }

    QtObject {
        id: model
        objectName: "standIn"
        property var presentation: scene.presentation
        property var calls: []
        function refresh() { calls = calls.concat(["refresh"]) }
    }

    SiliconHealthExtraCards {
        id: cards
        x: 20
        y: 20
        width: scene.width - 40
        model: model
    }
}
