import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "TextInputField"

    Component {
        id: fieldComponent
        TextInputField { width: 300; placeholder: "Search <b>x</b>"; accessibleName: "Search tools"; accessibleHint: "Filters tools." }
    }

    // Typing, Return and the clear button, each with what it emits and what the field then holds.
    function test_input_data() {
        return [
            { tag: "typing", text: "", clearable: false, input: "type", edited: ["a", "ab"], accepted: 0, cleared: 0, after: "ab" },
            { tag: "return", text: "x", clearable: false, input: "return", edited: [], accepted: 1, cleared: 0, after: "x" },
            { tag: "clear button", text: "abc", clearable: true, input: "clear", edited: [""], accepted: 0, cleared: 1, after: "" },
            { tag: "masked typing", text: "", masked: true, clearable: false, input: "type", edited: ["a", "ab"], accepted: 0, cleared: 0, after: "ab" },
            { tag: "disabled", text: "x", enabled: false, clearable: true, input: "type", edited: [], accepted: 0, cleared: 0, after: "x" },
        ]
    }

    function test_input(data) {
        const control = createTemporaryObject(fieldComponent, this, {
            text: data.text, clearable: data.clearable, masked: data.masked ?? false, enabled: data.enabled ?? true
        })
        const edited = spy(control, "edited")
        const accepted = spy(control, "accepted")
        const cleared = spy(control, "cleared")
        if (data.input === "clear") {
            const button = findChild(control, "fieldClear")
            verify(button.visible)
            mouseClick(button)
            verify(!button.visible)
        } else {
            mouseClick(control)
            if (data.input === "type") {
                keyClick(Qt.Key_A)
                keyClick(Qt.Key_B)
            } else {
                keyClick(Qt.Key_Return)
            }
        }
        compare(emitted(edited), data.edited)
        compare(accepted.count, data.accepted)
        compare(cleared.count, data.cleared)
        compare(control.text, data.after)
    }

    // What the field shows and says: the placeholder and text as written, the clear button only
    // with text, and a masked field whose text appears nowhere but in its own `text`.
    function test_shows_data() {
        return [
            { tag: "empty", text: "", placeholder: true, clear: false },
            { tag: "markup text", text: "<b>x</b>", placeholder: false, clear: true },
            { tag: "masked", text: "s3cret", masked: true, placeholder: false, clear: true },
            { tag: "not clearable", text: "abc", clearable: false, placeholder: false, clear: false },
        ]
    }

    function test_shows(data) {
        const control = createTemporaryObject(fieldComponent, this, {
            text: data.text, masked: data.masked ?? false, clearable: data.clearable ?? true, symbol: "magnifyingglass"
        })
        const placeholder = findChild(control, "fieldPlaceholder")
        const input = findChild(control, "fieldInput")
        compare(placeholder.visible, data.placeholder)
        compare(placeholder.text, "Search <b>x</b>")
        compare(placeholder.textFormat, Text.PlainText)
        compare(findChild(control, "fieldClear").visible, data.clear)
        verify(findChild(control, "fieldSymbol").visible)
        compare(input.accessibleLabel, "Search tools") // Qt Quick blanks the name of a password field
        if (!data.masked) compare(input.Accessible.name, "Search tools")
        compare(input.Accessible.description, "Filters tools.")
        compare(input.Accessible.passwordEdit, data.masked ?? false)
        if (data.masked) {
            verify(input.displayText.indexOf(data.text) < 0)
            compare(input.echoMode, TextInput.Password)
        } else {
            compare(input.displayText, data.text)
        }
    }

    function test_focusRing() {
        const control = createTemporaryObject(fieldComponent, this)
        verify(!findChild(control, "focusRing").visible)
        control.forceActiveFocus()
        verify(findChild(control, "fieldInput").activeFocus)
        verify(findChild(control, "focusRing").visible)
    }
}
