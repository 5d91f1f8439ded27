import QtQuick
import QtQuick.Window
import Corvane.Widget

// The widget's window: frameless, above other windows, without a taskbar entry, as large as its
// family. A drag anywhere moves it (through the window manager); a right click asks for the menu.
Window {
    id: window

    readonly property var presentation: WidgetModel.presentation

    title: "Corvane Status"
    width: presentation.width || 170
    height: presentation.height || 170
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    color: "transparent"

    onXChanged: WidgetModel.reportWindowMoved(x, y)
    onYChanged: WidgetModel.reportWindowMoved(x, y)

    CorvaneWidgetEntryView {
        objectName: "entryView"
        anchors.fill: parent
        presentation: window.presentation
        onLinkActivated: link => WidgetModel.activateLink(link)

        DragHandler {
            target: null
            onActiveChanged: if (active) window.startSystemMove()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: WidgetModel.requestContextMenu()
        }
    }
}
