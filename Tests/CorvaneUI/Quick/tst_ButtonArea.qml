import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "ButtonArea"

    Component {
        id: areaComponent
        ButtonArea {
            width: 120
            height: 60
            Accessible.name: "Open Files"
        }
    }

    Component {
        id: liftComponent
        HoverLiftButton {
            width: 200
            height: 100
            Rectangle { objectName: "content"; anchors.fill: parent; color: "gray" }
        }
    }

    // Every way of pressing activates once; a disabled area does nothing,
    // and an area that leaves the pointer to what lies beneath ignores clicks only.
    function test_press_data() {
        return [
            { tag: "click", input: "click", presses: 1 },
            { tag: "space", input: Qt.Key_Space, presses: 1 },
            { tag: "return", input: Qt.Key_Return, presses: 1 },
            { tag: "enter", input: Qt.Key_Enter, presses: 1 },
            { tag: "other key", input: Qt.Key_A, presses: 0 },
            { tag: "disabled click", input: "click", enabled: false, presses: 0 },
            { tag: "disabled press action", input: "press action", enabled: false, presses: 0 },
            { tag: "press action", input: "press action", presses: 1 },
            { tag: "pointer left beneath, click", input: "click", takesPointer: false, presses: 0 },
            { tag: "pointer left beneath, space", input: Qt.Key_Space, takesPointer: false, presses: 1 },
        ]
    }

    function test_press(data) {
        const area = createTemporaryObject(areaComponent, this,
                                           { enabled: data.enabled ?? true, takesPointer: data.takesPointer ?? true })
        const activated = spy(area, "activated")
        if (data.input === "click") {
            mouseClick(area)
        } else if (data.input === "press action") {
            area.Accessible.pressAction()
        } else {
            focusByKeyboard(area)
            keyClick(data.input)
        }
        compare(activated.count, data.presses)
    }

    // The area is a focusable button in tab order, ringed only while it holds the focus; hidden,
    // Tab passes it by.
    function test_focus() {
        const first = createTemporaryObject(areaComponent, this, { objectName: "first" })
        const second = createTemporaryObject(areaComponent, this, { objectName: "second", y: 80 })
        compare(first.Accessible.role, Accessible.Button)
        verify(first.activeFocusOnTab)
        verify(!findChild(first, "focusRing").visible)
        focusByKeyboard(first)
        verify(findChild(first, "focusRing").visible)
        keyClick(Qt.Key_Tab)
        verify(second.activeFocus)
        verify(!findChild(first, "focusRing").visible)
        verify(findChild(second, "focusRing").visible)
        first.visible = false
        verify(!first.activeFocusOnTab)
    }

    // The lifting card keeps its content inside and rings at the card's corners.
    function test_liftButton() {
        const card = createTemporaryObject(liftComponent, this)
        const activated = spy(card, "activated")
        const content = findChild(card, "content")
        compare(content.width, 200)
        focusByKeyboard(card)
        compare(findChild(card, "focusRing").controlRadius, Theme.radius.card)
        keyClick(Qt.Key_Return)
        mouseClick(card)
        compare(activated.count, 2)
    }
}
