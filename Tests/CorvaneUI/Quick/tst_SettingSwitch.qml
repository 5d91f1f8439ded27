import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "SettingSwitch"

    Component {
        id: switchComponent
        SettingSwitch { title: "Sound <b>x</b>"; hint: "Plays a sound." }
    }

    // The switch asks for the other state and never flips itself: the caller's value stays.
    function test_input_data() {
        return [
            { tag: "click off", checked: false, enabled: true, input: "click", emits: [true] },
            { tag: "click on", checked: true, enabled: true, input: "click", emits: [false] },
            { tag: "space", checked: false, enabled: true, input: "space", emits: [true] },
            { tag: "return is the sheet's", checked: false, enabled: true, input: "return", emits: [] },
            { tag: "disabled click", checked: true, enabled: false, input: "click", emits: [] },
            { tag: "disabled space", checked: true, enabled: false, input: "space", emits: [] },
            { tag: "accessibility toggle", checked: true, enabled: true, input: "toggleAction", emits: [false] },
        ]
    }

    function test_input(data) {
        const control = createTemporaryObject(switchComponent, this, { checked: data.checked, enabled: data.enabled })
        const toggled = spy(control, "toggled")
        if (data.input === "click") {
            mouseClick(control)
        } else if (data.input === "toggleAction") {
            control.flip()
        } else {
            control.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.input === "space" ? Qt.Key_Space : Qt.Key_Return)
        }
        compare(emitted(toggled), data.emits)
        compare(control.checked, data.checked)
        compare(control.Accessible.name, "Sound <b>x</b>")
        compare(control.Accessible.description, (data.checked ? "On" : "Off") + ". Plays a sound.")
        compare(control.Accessible.checked, data.checked)
        compare(findChild(control, "switchTitle").textFormat, Text.PlainText)
        compare(findChild(control, "switchTitle").text, "Sound <b>x</b>")
    }

    // The ring shows for keyboard focus only.
    function test_focusRing() {
        const clicked = createTemporaryObject(switchComponent, this)
        const tabbed = createTemporaryObject(switchComponent, this, { y: 60 })
        mouseClick(clicked)
        verify(!findChild(clicked, "focusRing").visible)
        focusByKeyboard(tabbed)
        verify(findChild(tabbed, "focusRing").visible)
        verify(!findChild(clicked, "focusRing").visible)
    }
}
