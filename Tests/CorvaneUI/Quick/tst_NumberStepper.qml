import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "NumberStepper"

    Component {
        id: stepperComponent
        NumberStepper { accessibleName: "Memory pressure"; accessibleHint: "Sets the alert level." }
    }

    // Each press asks for the value one step away, stopping at the bound; a press that would leave
    // the range, or any press while disabled, does nothing. The value stays the caller's.
    function test_step_data() {
        return [
            { tag: "plus", value: 85, min: 50, max: 99, step: 1, input: "plus", emits: [86] },
            { tag: "minus", value: 85, min: 50, max: 99, step: 1, input: "minus", emits: [84] },
            { tag: "up key", value: 85, min: 50, max: 99, step: 1, input: "up", emits: [86] },
            { tag: "down key", value: 85, min: 50, max: 99, step: 1, input: "down", emits: [84] },
            { tag: "plus at the maximum", value: 99, min: 50, max: 99, step: 1, input: "plus", emits: [] },
            { tag: "up key at the maximum", value: 99, min: 50, max: 99, step: 1, input: "up", emits: [] },
            { tag: "minus at the minimum", value: 50, min: 50, max: 99, step: 1, input: "minus", emits: [] },
            { tag: "a long step stops at the bound", value: 97, min: 50, max: 99, step: 5, input: "plus", emits: [99] },
            { tag: "disabled", value: 85, min: 50, max: 99, step: 1, input: "plus", enabled: false, emits: [] },
        ]
    }

    function test_step(data) {
        const control = createTemporaryObject(stepperComponent, this, {
            value: data.value, minimum: data.min, maximum: data.max, step: data.step,
            valueText: data.value + "%", enabled: data.enabled ?? true
        })
        const stepped = spy(control, "stepped")
        if (data.input === "plus" || data.input === "minus") {
            mouseClick(findChild(control, data.input === "plus" ? "stepUp" : "stepDown"))
        } else {
            focusByKeyboard(control)
            verify(findChild(control, "focusRing").visible)
            keyClick(data.input === "up" ? Qt.Key_Up : Qt.Key_Down)
        }
        compare(emitted(stepped), data.emits)
        compare(control.value, data.value)
        compare(control.Accessible.description, data.value + "%. Sets the alert level.")
    }

    function test_valueText() {
        const control = createTemporaryObject(stepperComponent, this, { value: 5, valueText: "<b>x</b> GB" })
        const shown = findChild(control, "stepperValue")
        compare(shown.text, "<b>x</b> GB")
        compare(shown.textFormat, Text.PlainText)
    }
}
