import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "MenuPicker"

    Component {
        id: menuComponent
        MenuPicker {
            accessibleName: "Language"
            accessibleHint: "Sets the language."
            placeholder: "Choose"
            options: [{ value: "system", title: "System", symbol: "network" }, { value: "en", title: "English" },
                      { value: "x", title: "<b>x</b>" }]
        }
    }

    // The list opens by click, Space or Down; a row is chosen by click or by Up/Down and Return or
    // Space; Escape closes without a choice. Every way out closes the list.
    function test_menu_data() {
        return [
            { tag: "click, click a row", current: "system", open: "click", then: ["row2"], emits: ["x"] },
            { tag: "space, down, return", current: "system", open: "space", then: [Qt.Key_Down, Qt.Key_Return], emits: ["en"] },
            { tag: "down opens, space chooses the highlighted current", current: "en", open: "down", then: [Qt.Key_Space], emits: ["en"] },
            { tag: "up stops at the first row", current: "en", open: "space", then: [Qt.Key_Up, Qt.Key_Up, Qt.Key_Enter], emits: ["system"] },
            { tag: "escape", current: "system", open: "click", then: [Qt.Key_Escape], emits: [] },
            { tag: "return on the closed picker", current: "system", open: "return", then: [], emits: [] },
            { tag: "disabled", current: "system", open: "click", enabled: false, then: [], emits: [] },
        ]
    }

    function test_menu(data) {
        const control = createTemporaryObject(menuComponent, this,
                                              { currentValue: data.current, enabled: data.enabled ?? true })
        const activated = spy(control, "activated")
        if (data.open === "click") {
            mouseClick(control)
        } else {
            focusByKeyboard(control)
            keyClick(data.open === "space" ? Qt.Key_Space : data.open === "down" ? Qt.Key_Down : Qt.Key_Return)
        }
        const expectOpen = (data.enabled ?? true) && data.open !== "return"
        tryCompare(control, "menuOpen", expectOpen)
        for (const step of data.then) {
            if (typeof step === "string") mouseClick(findChild(control.menuList.contentItem, "menuRow" + step.substring(3)))
            else keyClick(step)
        }
        tryCompare(control, "menuOpen", false)
        compare(emitted(activated), data.emits)
        if (expectOpen) {
            verify(control.activeFocus) // focus is back on the picker, ringed after keyboard use
            compare(findChild(control, "focusRing").visible, data.open !== "click")
        }
        compare(control.currentValue, data.current)
        compare(control.Accessible.description, control.currentTitle + ". Sets the language.")
    }

    function test_shownTitle_data() {
        return [
            { tag: "current", current: "en", title: "English", symbol: "" },
            { tag: "with a symbol", current: "system", title: "System", symbol: "network" },
            { tag: "markup shown as written", current: "x", title: "<b>x</b>", symbol: "" },
            { tag: "no match shows the placeholder", current: "fr", title: "Choose", symbol: "" },
        ]
    }

    function test_shownTitle(data) {
        const control = createTemporaryObject(menuComponent, this, { currentValue: data.current })
        const title = findChild(control, "menuTitle")
        compare(title.text, data.title)
        compare(title.textFormat, Text.PlainText)
        compare(control.currentSymbol, data.symbol)
    }
}
