import QtQuick
import Corvane.Menu

// The popover at its own size over a fixed presentation (or, with `fitHeight`, at most that tall,
// as on a small screen); the scene records what the view reports.
Item {
    id: scene

    property var presentation: ({})
    property var calls: []
    property real fitHeight: 0

    function record(name) { calls = calls.concat([name]) }

    width: popover.width
    height: fitHeight > 0 ? Math.min(popover.implicitHeight, fitHeight) : popover.implicitHeight

    MenuPopoverView {
        id: popover
        objectName: "popover"
        height: scene.height
        presentation: scene.presentation
        onQuickAction: (action) => scene.record("quickAction:" + action)
        onScanRequested: scene.record("scan")
        onCancelRequested: scene.record("cancel")
        onRefreshRequested: scene.record("refresh")
        onOpenMainApp: scene.record("openMainApp")
        onQuit: scene.record("quit")
    }
}
