import QtQuick
import QtTest
import Corvane.UI

// A push button and a sidebar row take Return, Enter and Space only while their focus ring shows:
// a focus given by the keyboard. A focus nothing shows (a click's, or one given back when a dialog
// closed) takes no key, and Return goes on to what holds the control.
FormTestCase {
    name: "KeyboardPress"

    Component {
        id: buttonComponent
        Item {
            property alias control: button
            property int returnsBelow: 0
            width: 300
            height: 80
            Keys.onReturnPressed: ++returnsBelow
            PrimaryButton { id: button; text: "Empty Trash" }
        }
    }

    Component {
        id: rowComponent
        Item {
            property alias control: row
            property int returnsBelow: 0
            width: 228
            height: 40
            Keys.onReturnPressed: ++returnsBelow
            SidebarItem { id: row; width: 228; title: "Clean"; symbol: "sparkles" }
        }
    }

    function test_keys_data() {
        const rows = []
        for (const kind of ["button", "row"]) {
            for (const key of [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space]) {
                rows.push({ tag: kind + " by keyboard " + key, kind: kind, key: key, reason: Qt.TabFocusReason,
                            ring: true, presses: 1 })
                rows.push({ tag: kind + " given back " + key, kind: kind, key: key, reason: Qt.PopupFocusReason,
                            ring: false, presses: 0 })
                rows.push({ tag: kind + " by a click " + key, kind: kind, key: key, reason: Qt.MouseFocusReason,
                            ring: false, presses: 0 })
            }
        }
        return rows
    }

    function test_keys(data) {
        const holder = createTemporaryObject(data.kind === "button" ? buttonComponent : rowComponent, this)
        const control = holder.control
        const clicks = spy(control, "clicked")
        control.forceActiveFocus(data.reason)
        verify(control.activeFocus)
        compare(control.visualFocus, data.ring)
        compare(findChild(control, "focusRing").visible, data.ring)
        keyClick(data.key)
        compare(clicks.count, data.presses)
        compare(holder.returnsBelow, data.key === Qt.Key_Return && !data.ring ? 1 : 0)
    }
}
