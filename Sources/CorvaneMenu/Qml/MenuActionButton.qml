import QtQuick
import QtQuick.Templates as T
import Corvane.UI

// A quick-action button of the popover: filled with the brand colour (the scan button) or on the
// quiet control surface (the grid). Pressing darkens the fill and rings it; a disabled button is
// drawn at 0.45 opacity; the outline is thicker with increased contrast. No hover effect.
T.Button {
    id: control

    property bool filled: false
    property string symbol
    property string toolTipText
    readonly property color labelColor: filled ? Theme.ink.onBrand : Theme.ink.primary

    padding: 0
    opacity: enabled ? 1 : 0.45
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    Accessible.role: Accessible.Button

    contentItem: ActionLabel {
        icon: control.symbol
        title: control.text
        color: control.labelColor
    }
    background: ContinuousShape {
        cornerRadius: 8
        fillColor: control.filled ? (control.down ? Theme.palette.brandMid : Theme.palette.brand)
                                  : (control.down ? Theme.surface.controlHover : Theme.surface.control)
        strokeColor: control.down ? Theme.palette.focusRing : (control.filled ? "transparent" : Theme.surface.hairline)
        strokeWidth: Theme.increasedContrast ? 1.5 : 1
    }
    MenuToolTip {
        text: control.toolTipText
        visible: control.hovered && text !== ""
    }
}
