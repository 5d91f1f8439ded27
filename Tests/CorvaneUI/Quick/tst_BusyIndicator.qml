import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "BusyIndicator"

    Component {
        id: spinnerComponent
        BusyIndicator { accessibleName: "Loading files" }
    }

    function cleanup() {
        Theme.reduceMotion = true // the test runs under reduced motion
    }

    // It turns only while running, shown and with motion allowed; stopped, it is hidden.
    function test_spinning_data() {
        return [
            { tag: "running", running: true, visible: true, reduceMotion: false, spinning: true, shown: true },
            { tag: "reduced motion stands still", running: true, visible: true, reduceMotion: true, spinning: false, shown: true },
            { tag: "stopped", running: false, visible: true, reduceMotion: false, spinning: false, shown: false },
            { tag: "hidden", running: true, visible: false, reduceMotion: false, spinning: false, shown: true },
        ]
    }

    function test_spinning(data) {
        Theme.reduceMotion = data.reduceMotion
        const control = createTemporaryObject(spinnerComponent, this, { running: data.running, visible: data.visible })
        compare(control.spinning, data.spinning)
        compare(control.contentItem.opacity > 0, data.shown)
        compare(control.Accessible.name, "Loading files")
        if (!data.spinning) {
            wait(50)
            compare(findChild(control, "spinnerArc").rotation, 0)
        }
    }
}
