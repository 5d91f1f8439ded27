import QtQuick
import Corvane.UI
import Corvane.App

// The Screen Cleaning card in a detail pane's width over the controller the test made.
Item {
    id: scene

    property QtObject controller: null

    width: 1000
    height: card.implicitHeight + 40

    AuroraBackdrop { anchors.fill: parent }

    ScreenCleaningCard {
        id: card
        objectName: "card"
        x: 20
        y: 20
        width: scene.width - 40
        controller: scene.controller
    }
}
