import QtQuick
import QtTest
import Corvane.UI

FormTestCase {
    name: "SheetFrame"

    Component {
        id: sheetComponent
        SheetFrame {
            title: "Remove <b>x</b>"
            subtitle: "Nothing changes until you confirm."
            TextInputField { objectName: "sheetField"; accessibleName: "Reason" }
            footer: PrimaryButton {
                property int presses: 0
                objectName: "sheetConfirm"
                text: "Remove"
                onClicked: presses += 1
            }
        }
    }

    Component {
        id: tallSheetComponent
        SheetFrame {
            title: "Tall"
            Item { implicitHeight: 2000; implicitWidth: 100 }
        }
    }

    function opened(properties) {
        const sheet = createTemporaryObject(sheetComponent, this, properties)
        sheet.open()
        tryCompare(sheet, "opened", true)
        return sheet
    }

    // Escape cancels and closes (unless cancelling is off); Return and Enter run the default
    // action only while it is enabled and leave the sheet open; on a destructive sheet they are
    // Escape, whatever the default action; a focused button takes them on any sheet; the sheet
    // reports its closing once.
    function test_keys_data() {
        return [
            { tag: "escape", cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Escape, cancelled: 1, accepted: 0, open: false },
            { tag: "destructive: return", destructive: true, cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Return, cancelled: 1, accepted: 0, open: false },
            { tag: "destructive: enter", destructive: true, cancelEnabled: true, defaultEnabled: false, key: Qt.Key_Enter, cancelled: 1, accepted: 0, open: false },
            { tag: "destructive: return with cancelling off", destructive: true, cancelEnabled: false, defaultEnabled: true, key: Qt.Key_Return, cancelled: 0, accepted: 0, open: true },
            { tag: "destructive: return from a field", destructive: true, cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Return, inField: true, cancelled: 1, accepted: 0, open: false },
            { tag: "destructive: return on the focused button", destructive: true, cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Return, onButton: true, cancelled: 0, accepted: 0, presses: 1, open: true },
            { tag: "destructive: enter on the focused button", destructive: true, cancelEnabled: true, defaultEnabled: false, key: Qt.Key_Enter, onButton: true, cancelled: 0, accepted: 0, presses: 1, open: true },
            { tag: "return on the focused button", cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Return, onButton: true, cancelled: 0, accepted: 0, presses: 1, open: true },
            { tag: "escape with cancelling off", cancelEnabled: false, defaultEnabled: true, key: Qt.Key_Escape, cancelled: 0, accepted: 0, open: true },
            { tag: "return", cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Return, cancelled: 0, accepted: 1, open: true },
            { tag: "enter", cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Enter, cancelled: 0, accepted: 1, open: true },
            { tag: "return with the default off", cancelEnabled: true, defaultEnabled: false, key: Qt.Key_Return, cancelled: 0, accepted: 0, open: true },
            { tag: "return from a field", cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Return, inField: true, cancelled: 0, accepted: 1, open: true },
            { tag: "escape from a field", cancelEnabled: true, defaultEnabled: true, key: Qt.Key_Escape, inField: true, cancelled: 1, accepted: 0, open: false },
        ]
    }

    function test_keys(data) {
        const sheet = opened({ cancelEnabled: data.cancelEnabled, defaultActionEnabled: data.defaultEnabled,
                               destructive: data.destructive ?? false })
        const cancelled = spy(sheet, "cancelled")
        const accepted = spy(sheet, "accepted")
        const dismissed = spy(sheet, "dismissed")
        const button = findChild(sheet.contentItem, "sheetConfirm")
        if (data.inField) findChild(sheet.contentItem, "sheetField").forceActiveFocus()
        if (data.onButton) {
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.activeFocus)
        }
        keyClick(data.key)
        tryCompare(sheet, "visible", data.open)
        compare(cancelled.count, data.cancelled)
        compare(accepted.count, data.accepted)
        compare(button.presses, data.presses ?? 0)
        compare(dismissed.count, data.open ? 0 : 1)
        compare(findChild(sheet.contentItem, "sheetTitle").text, "Remove <b>x</b>")
        compare(findChild(sheet.contentItem, "sheetTitle").textFormat, Text.PlainText)
        compare(sheet.contentItem.Accessible.name, "Remove <b>x</b>")
    }

    // A button focused in one opening of a destructive sheet holds no focus in the next, so Return
    // and Space there are the sheet's own keys, not that button's, and Tab starts at the sheet's
    // first control; another sheet keeps the focus it had (the compare sheet's keys rely on it),
    // but a focus given back shows no ring and so takes no key.
    function test_reopenedFocus_data() {
        return [
            { tag: "destructive: return", destructive: true, key: Qt.Key_Return, presses: 0, cancelled: 1 },
            { tag: "destructive: space", destructive: true, key: Qt.Key_Space, presses: 0, cancelled: 0, thenTab: true },
            { tag: "other: return", destructive: false, key: Qt.Key_Return, presses: 0, cancelled: 0, keepsFocus: true },
            { tag: "other: space", destructive: false, key: Qt.Key_Space, presses: 0, cancelled: 0, keepsFocus: true },
        ]
    }

    function test_reopenedFocus(data) {
        const sheet = opened({ destructive: data.destructive })
        const button = findChild(sheet.contentItem, "sheetConfirm")
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.activeFocus)
        sheet.close()
        tryCompare(sheet, "visible", false)
        sheet.open()
        tryCompare(sheet, "opened", true)
        const cancelled = spy(sheet, "cancelled")
        if (data.keepsFocus) {
            verify(button.activeFocus)
            verify(!button.visualFocus)
        }
        keyClick(data.key)
        compare(button.presses, data.presses)
        compare(cancelled.count, data.cancelled)
        if (data.thenTab) {
            keyClick(Qt.Key_Tab)
            const focused = sheet.contentItem.Window.activeFocusItem
            verify(focused && focused.objectName !== "sheetKeySink", "Tab reaches a control")
            let inside = false
            for (let item = focused; item; item = item.parent) inside = inside || item === sheet.contentItem
            verify(inside, "the control is the sheet's")
        }
    }

    // However the sheet closes, the caller hears of it once per opening.
    function test_dismissedOnce_data() {
        return [
            { tag: "close", way: "close" },
            { tag: "escape, then close again", way: "escapeThenClose" },
            { tag: "visible set false", way: "visible" },
            { tag: "destroyed while open", way: "destroy" },
        ]
    }

    function test_dismissedOnce(data) {
        const sheet = opened({})
        const dismissed = spy(sheet, "dismissed")
        let count = 0
        if (data.way === "destroy") {
            sheet.dismissed.connect(() => count += 1)
            sheet.destroy()
            wait(0)
            compare(count, 1)
            return
        }
        if (data.way === "close") sheet.close()
        if (data.way === "visible") sheet.visible = false
        if (data.way === "escapeThenClose") {
            keyClick(Qt.Key_Escape)
            sheet.close()
        }
        tryCompare(sheet, "visible", false)
        compare(dismissed.count, 1)
        sheet.open()
        tryCompare(sheet, "opened", true)
        sheet.close()
        tryCompare(sheet, "visible", false)
        compare(dismissed.count, 2)
    }

    // A body taller than the window scrolls inside a sheet that keeps its margin to the window,
    // centred; a short body does not scroll.
    function test_layout_data() {
        return [
            { tag: "tall body", component: tallSheetComponent, overflowing: true },
            { tag: "short body", component: sheetComponent, overflowing: false },
        ]
    }

    function test_layout(data) {
        const sheet = createTemporaryObject(data.component, this, { preferredWidth: 5000 })
        sheet.open()
        tryCompare(sheet, "opened", true)
        const window = sheet.parent
        const body = findChild(sheet.contentItem, "sheetBody")
        compare(body.overflowing, data.overflowing)
        verify(sheet.height <= window.height - 2 * sheet.look.marginToWindow)
        compare(sheet.width, window.width - 2 * sheet.look.marginToWindow)
        fuzzyCompare(sheet.x, (window.width - sheet.width) / 2, 1)
        fuzzyCompare(sheet.y, (window.height - sheet.height) / 2, 1)
        if (data.overflowing) {
            body.contentY = 500
            compare(body.contentY, 500)
        }
    }
}
