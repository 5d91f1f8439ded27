import QtQuick
import QtTest

// The base of the form-control tests: runs once the window is shown, fails a test function in
// which Qt prints any warning, and makes signal spies on demand.
TestCase {
    id: testCase

    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        failOnWarning(/.?/)
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    // The arguments of every emission, in order ([[true], [false]]).
    function emitted(spyObject) {
        const all = []
        for (let i = 0; i < spyObject.count; ++i) all.push(spyObject.signalArguments[i].length === 1
                                                          ? spyObject.signalArguments[i][0] : spyObject.signalArguments[i])
        return all
    }

    function focusByKeyboard(item) {
        item.forceActiveFocus(Qt.TabFocusReason)
        verify(item.activeFocus)
    }
}
