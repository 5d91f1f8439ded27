import QtQuick
import QtQuick.Templates as T
import Corvane.UI

// The shared body of the three push-button weights: `buttonStyle` "primary" (filled in `tone`
// "brand", "energy" or "danger"), "ghost" (outlined) or "quiet" (a fill only while pressed). The
// label keeps its full width on one line, after an optional symbol; disabled buttons are drawn at
// 0.45 opacity. With the keyboard focus it shows the focus ring, and Return or Enter presses it as
// Space does, before any shortcut of the page bound to those keys; a focus that shows no ring (a
// click's) takes none of the three.
T.Button {
    id: control

    property string buttonStyle: "primary"
    property string tone: "brand"
    // A symbol name shown before the text; empty: text only.
    property string symbol
    readonly property var look: Metrics.buttonLook(buttonStyle, tone)
    readonly property var fill: down ? look.pressed : look.released

    font: Theme.typo.control
    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    opacity: enabled ? 1 : look.disabledOpacity
    Keys.onReturnPressed: event => control.pressFromKeyboard(event)
    Keys.onEnterPressed: event => control.pressFromKeyboard(event)
    // Space too presses only while the ring shows.
    Keys.onSpacePressed: event => { event.accepted = !control.visualFocus }
    // While the ring shows, the three keys are this button's before any shortcut of the page that
    // names them (a step's "Return goes on"), so the button the user sees focused is the one pressed.
    Keys.onShortcutOverride: event => {
        event.accepted = control.visualFocus && !(event.modifiers & ~Qt.KeypadModifier)
                         && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
    }

    // A held key presses once.
    function pressFromKeyboard(event) {
        // With a modifier the key is a shortcut of the page (Ctrl+Return), not this button's; and
        // a focus nothing shows (left by a click, or given back when a dialog closed) takes no
        // key, which goes on to the page or the dialog.
        if ((event.modifiers & ~Qt.KeypadModifier) || !visualFocus) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat && enabled) clicked()
    }

    FocusRing {
        z: 1
        shown: control.visualFocus
        controlRadius: control.look.cornerRadius
    }

    // The label centred in the button, after `symbol` (6 points apart) when one is named.
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6

            SymbolIcon {
                visible: control.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.symbol !== "" ? control.symbol : "circle"
                color: Theme[control.look.label.group][control.look.label.name]
                pointSize: 11
                weight: Font.Medium
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: Theme[control.look.label.group][control.look.label.name]
                maximumLineCount: 1
            }
        }
    }

    background: ContinuousShape {
        cornerRadius: control.look.cornerRadius
        fillColor: control.fill ? Theme.withOpacity(Theme[control.fill.group][control.fill.name], control.fill.opacity)
                                : "transparent"
        strokeColor: control.look.fixedOutline ? control.look.fixedOutline
                     : control.look.outline ? Theme[control.look.outline.group][control.look.outline.name]
                     : "transparent"
        strokeWidth: control.look.fixedOutline || control.look.outline ? 1 : 0
    }
}
