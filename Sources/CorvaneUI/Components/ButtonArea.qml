import QtQuick
import Corvane.UI

// An area its caller draws that acts as one push button for every way of pressing it: a click or
// tap, Space, Return or Enter while it holds the keyboard focus (it takes the focus in tab order
// and shows the focus ring meanwhile), and a screen reader's press action. The caller names it
// (`Accessible.name`, `Accessible.description`) and handles `activated`; a disabled area ignores
// every press. With `takesPointer` false the pointer is left to what lies beneath (a graphic that
// hit-tests its own shapes). `focusRingInside` draws the ring just inside the edge, for areas that
// touch their neighbours.
Item {
    id: control

    property bool takesPointer: true
    property real focusRingRadius: Theme.radius.control
    property bool focusRingInside: false

    signal activated()

    function activate() {
        if (enabled) activated()
    }

    activeFocusOnTab: visible
    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: control.activate()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            // A held key presses once.
            if (!event.isAutoRepeat) control.activate()
        }
    }

    TapHandler {
        id: tap
        enabled: control.takesPointer
        onTapped: control.activate()
    }

    FocusRing {
        id: ring
        z: 1
        shown: control.activeFocus
        controlRadius: control.focusRingRadius
        anchors.margins: control.focusRingInside ? 2 : -(ring.look.offset + ring.look.width)
        cornerRadius: control.focusRingInside ? control.focusRingRadius
                                              : control.focusRingRadius + ring.look.offset + ring.look.width
    }
}
