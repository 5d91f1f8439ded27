import QtQuick
import QtQuick.Window
import Corvane.Widget

// The widget's window: frameless, above other windows, without a taskbar entry, as large as its
// family. A drag anywhere moves it; a right click asks for the menu.
Window {
    id: window

    readonly property var presentation: WidgetModel.presentation

    title: "Corvane Status"
    width: 170
    height: 170
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    color: "transparent"

    // A fixed size, told to the window manager as equal least and largest sizes. A window manager
    // refuses a resize outside the sizes it was last told, so a change of family first frees the
    // size, then resizes, then fixes it again, in that order.
    function fitToFamily() {
        const w = presentation.width || 170
        const h = presentation.height || 170
        if (w === width && h === height && minimumWidth === w && maximumHeight === h) return
        minimumWidth = 1
        minimumHeight = 1
        maximumWidth = 16777215
        maximumHeight = 16777215
        width = w
        height = h
        minimumWidth = w
        maximumWidth = w
        minimumHeight = h
        maximumHeight = h
    }
    onPresentationChanged: fitToFamily()
    Component.onCompleted: fitToFamily()

    onXChanged: WidgetModel.reportWindowMoved(x, y)
    onYChanged: WidgetModel.reportWindowMoved(x, y)

    CorvaneWidgetEntryView {
        objectName: "entryView"
        anchors.fill: parent
        presentation: window.presentation
        onLinkActivated: link => WidgetModel.activateLink(link)

        // A drag moves the window by itself rather than handing the pointer to the window manager
        // (startSystemMove): after such a move the manager keeps the button's release, the toolkit
        // takes the button for still held, and the next click never arrives as one. Positions are
        // on the screen (the window's place plus the point in it), as the window moves under them.
        DragHandler {
            id: mover
            target: null
            property point pressedAt
            property point windowAt
            onActiveChanged: {
                if (!active) return
                windowAt = Qt.point(window.x, window.y)
                pressedAt = Qt.point(window.x + centroid.scenePressPosition.x, window.y + centroid.scenePressPosition.y)
            }
            onCentroidChanged: {
                if (!active) return
                window.x = windowAt.x + window.x + centroid.scenePosition.x - pressedAt.x
                window.y = windowAt.y + window.y + centroid.scenePosition.y - pressedAt.y
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: WidgetModel.requestContextMenu()
        }
    }
}
