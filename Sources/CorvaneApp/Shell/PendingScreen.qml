import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The page of a screen that is not built yet: the page frame with its header, and the area's
// title centred in the space below it.
ScreenFrame {
    id: page

    property string areaTitle

    title: areaTitle

    Item {
        objectName: "pendingScreenBody"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(160, page.height - 180)
        Text {
            anchors.centerIn: parent
            text: page.areaTitle
            textFormat: Text.PlainText
            font: Theme.typo.display
            color: Theme.ink.tertiary
        }
    }
}
