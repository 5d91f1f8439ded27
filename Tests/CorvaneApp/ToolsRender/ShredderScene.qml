import QtQuick
import Corvane.App

// The shredder page in a detail pane's width over the stand-in the test made; as tall as the page.
Item {
    id: scene

    property QtObject shredder: null

    width: 1000
    height: Math.max(600, page.pageHeight)

    ShredderScreen {
        id: page
        anchors.fill: parent
        shredder: scene.shredder
    }
}
