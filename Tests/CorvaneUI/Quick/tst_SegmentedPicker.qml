import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "SegmentedPicker"

    Component {
        id: pickerComponent
        SegmentedPicker {
            accessibleName: "Depth"
            accessibleHint: "Choose a depth."
            options: [{ value: "quick", title: "Quick" }, { value: "balanced", title: "Balanced" },
                      { value: "deep", title: "Deep <b>x</b>" }]
        }
    }

    // A choice emits the chosen value; the current segment, the ends and a disabled picker emit
    // nothing, and the picker never moves its own selection.
    function test_choose_data() {
        return [
            { tag: "click another", current: "balanced", enabled: true, input: "click", segment: 0, emits: ["quick"] },
            { tag: "click the current", current: "balanced", enabled: true, input: "click", segment: 1, emits: [] },
            { tag: "right", current: "balanced", enabled: true, input: "right", emits: ["deep"] },
            { tag: "left", current: "balanced", enabled: true, input: "left", emits: ["quick"] },
            { tag: "right at the end", current: "deep", enabled: true, input: "right", emits: [] },
            { tag: "left at the start", current: "quick", enabled: true, input: "left", emits: [] },
            { tag: "no current value, right", current: "none", enabled: true, input: "right", emits: ["quick"] },
            { tag: "disabled", current: "balanced", enabled: false, input: "click", segment: 2, emits: [] },
        ]
    }

    function test_choose(data) {
        const control = createTemporaryObject(pickerComponent, this, { currentValue: data.current, enabled: data.enabled })
        const activated = spy(control, "activated")
        if (data.input === "click") {
            mouseClick(findChild(control, "segment" + data.segment))
        } else {
            focusByKeyboard(control)
            verify(findChild(control, "focusRing").visible)
            keyClick(data.input === "right" ? Qt.Key_Right : Qt.Key_Left)
        }
        compare(emitted(activated), data.emits)
        compare(control.currentValue, data.current)
        compare(control.Accessible.name, "Depth")
        compare(control.Accessible.description,
                control.currentIndex >= 0 ? control.currentTitle + ". Choose a depth." : "Choose a depth.")
        compare(findChild(control, "segment2").Accessible.name, "Deep <b>x</b>")
    }

    function test_widths_data() {
        return [
            { tag: "equal", equalWidths: true, width: 0, equal: true },
            { tag: "equal, spread over a wide picker", equalWidths: true, width: 600, equal: true },
            { tag: "by content", equalWidths: false, width: 0, equal: false },
            { tag: "by content, grown", equalWidths: false, width: 600, equal: false },
        ]
    }

    function test_widths(data) {
        const control = createTemporaryObject(pickerComponent, this, { equalWidths: data.equalWidths, currentValue: "quick" })
        if (data.width > 0) control.width = data.width
        const widths = [0, 1, 2].map(i => findChild(control, "segment" + i).width)
        compare(widths[0] === widths[1] && widths[1] === widths[2], data.equal)
        const total = widths.reduce((sum, w) => sum + w, 0)
        fuzzyCompare(total, control.availableWidth - 2 * control.look.inset, 0.5)
    }
}
