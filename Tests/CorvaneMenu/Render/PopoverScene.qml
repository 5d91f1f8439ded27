import QtQuick
import Corvane.Menu

// The popover at its own size over a fixed presentation; the scene records what the view reports.
Item {
    id: scene

    property var presentation: ({})
    property var calls: []

    function record(name) { calls = calls.concat([name]) }

    width: popover.width
    height: popover.implicitHeight

    MenuPopoverView {
        id: popover
        objectName: "popover"
        presentation: scene.presentation
        onQuickAction: (action) => scene.record("quickAction:" + action)
        onScanRequested: scene.record("scan")
        onCancelRequested: scene.record("cancel")
        onRefreshRequested: scene.record("refresh")
        onOpenMainApp: scene.record("openMainApp")
        onQuit: scene.record("quit")
    }
}
