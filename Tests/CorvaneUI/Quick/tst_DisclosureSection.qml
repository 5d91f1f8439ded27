import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "DisclosureSection"

    Component {
        id: sectionComponent
        DisclosureSection {
            title: "Advanced <b>x</b>"
            accessibleHint: "Shows more categories."
            Text { objectName: "inside"; text: "Inside" }
        }
    }

    // The header asks for the other state (Space or a click), Right only to open and Left only to
    // close; the content follows the caller's `expanded`, never the section itself.
    function test_toggle_data() {
        return [
            { tag: "click collapsed", expanded: false, input: "click", emits: [true] },
            { tag: "click expanded", expanded: true, input: "click", emits: [false] },
            { tag: "space", expanded: false, input: Qt.Key_Space, emits: [true] },
            { tag: "right opens", expanded: false, input: Qt.Key_Right, emits: [true] },
            { tag: "right when open", expanded: true, input: Qt.Key_Right, emits: [] },
            { tag: "left closes", expanded: true, input: Qt.Key_Left, emits: [false] },
            { tag: "left when closed", expanded: false, input: Qt.Key_Left, emits: [] },
            { tag: "disabled", expanded: false, enabled: false, input: "click", emits: [] },
        ]
    }

    function test_toggle(data) {
        const control = createTemporaryObject(sectionComponent, this, { expanded: data.expanded, enabled: data.enabled ?? true })
        const toggled = spy(control, "toggled")
        const header = findChild(control, "disclosureHeader")
        if (data.input === "click") {
            mouseClick(header)
        } else {
            focusByKeyboard(header)
            verify(findChild(header, "focusRing").visible)
            keyClick(data.input)
        }
        compare(emitted(toggled), data.emits)
        compare(control.expanded, data.expanded)
        compare(findChild(control, "disclosureBody").visible, data.expanded)
        compare(findChild(control, "disclosureChevron").name, data.expanded ? "chevron.down" : "chevron.right")
        compare(header.Accessible.name, "Advanced <b>x</b>")
        compare(header.Accessible.checked, data.expanded)
    }
}
