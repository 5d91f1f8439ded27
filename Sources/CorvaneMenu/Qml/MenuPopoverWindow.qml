import QtQuick
import QtQuick.Window
import Corvane.UI

// The popover's own window: frameless, 340 wide, as tall as the view asks within minimumFit and
// maximumFit. It closes itself (dismissed) when it loses focus or on Escape, and fades in and out
// over 150 ms unless reduced motion is asked for. The program places it and forwards its requests.
Window {
    id: window

    property var presentation: ({})
    property real minimumFit: 0
    property real maximumFit: 1200
    // The height the content asks for; the window takes it up to maximumFit, and below that the
    // view's live content scrolls so the quick actions and the footer always show.
    readonly property real naturalHeight: Math.max(view.implicitHeight, window.minimumFit)
    // Off for captures, which must show the finished frame.
    property bool fades: !Theme.reduceMotion

    signal quickAction(string action)
    signal scanRequested()
    signal cancelRequested()
    signal refreshRequested()
    signal openMainApp()
    signal quit()
    signal dismissed()

    function present() {
        view.opacity = window.fades ? 0 : 1
        window.visible = true
        window.requestActivate()
        view.forceActiveFocus()
        if (window.fades) fadeIn.restart()
    }
    function withdraw() {
        fadeIn.stop()
        if (window.fades && window.visible) fadeOut.restart()
        else window.visible = false
    }

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: 340
    height: Math.min(window.naturalHeight, window.maximumFit)
    color: Theme.surface.canvas

    onActiveChanged: if (!active && visible && !fadeOut.running) window.dismissed()

    MenuPopoverView {
        id: view
        objectName: "popover"
        width: window.width
        height: window.height
        presentation: window.presentation
        focus: true
        Keys.onEscapePressed: window.dismissed()
        onQuickAction: (action) => window.quickAction(action)
        onScanRequested: window.scanRequested()
        onCancelRequested: window.cancelRequested()
        onRefreshRequested: window.refreshRequested()
        onOpenMainApp: window.openMainApp()
        onQuit: window.quit()
    }

    NumberAnimation { id: fadeIn; target: view; property: "opacity"; from: 0; to: 1; duration: 150 }
    SequentialAnimation {
        id: fadeOut
        NumberAnimation { target: view; property: "opacity"; to: 0; duration: 150 }
        ScriptAction { script: window.visible = false }
    }
}
