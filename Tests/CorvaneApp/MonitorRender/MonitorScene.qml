import QtQuick
import Corvane.App

// The monitor screen in a detail pane's width over the engine the test made; as tall as the page.
Item {
    id: scene

    property QtObject engine: null

    width: 1000
    height: screen.pageHeight

    MonitorScreen {
        id: screen
        anchors.fill: parent
        engine: scene.engine
    }
}
