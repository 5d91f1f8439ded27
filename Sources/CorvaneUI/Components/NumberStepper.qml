import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// Minus and plus buttons around a value text. `value`, `minimum`, `maximum` and `step` are the
// caller's, and so is `valueText` (already formatted, "85%"). A press of minus or plus, or Down or
// Up while the stepper has focus, emits `stepped(value)` with the value one step away, stopping at
// the bound it would pass; a press that would leave the range does nothing. `value` stays the
// caller's.
T.Control {
    id: control

    property real value: 0
    property real minimum: 0
    property real maximum: 100
    property real step: 1
    property string valueText
    property string accessibleName
    property string accessibleHint
    // What assistive technology reads as the value ("24 hours"); by default the value text.
    property string accessibleValue: valueText
    readonly property var downTarget: Metrics.stepperTarget(value, minimum, maximum, step, false)
    readonly property var upTarget: Metrics.stepperTarget(value, minimum, maximum, step, true)
    readonly property bool canStepDown: enabled && downTarget !== undefined
    readonly property bool canStepUp: enabled && upTarget !== undefined
    readonly property var look: Metrics.stepperLook()
    readonly property var buttonLook: Metrics.buttonLook("ghost", "")

    signal stepped(real value)

    function stepDown() {
        if (canStepDown) stepped(downTarget)
    }
    function stepUp() {
        if (canStepUp) stepped(upTarget)
    }

    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : Metrics.controlDisabledOpacity()
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: Accessible.SpinBox
    Accessible.name: accessibleName
    Accessible.description: Metrics.controlAccessibleDescription(accessibleValue, accessibleHint)
    Accessible.focusable: true
    Accessible.onIncreaseAction: stepUp()
    Accessible.onDecreaseAction: stepDown()

    Keys.onUpPressed: (event) => { event.accepted = true; stepUp() }
    Keys.onDownPressed: (event) => { event.accepted = true; stepDown() }

    component StepButton: Item {
        id: button

        property bool plus: false
        property bool active: true
        signal pressedOnce()

        implicitWidth: control.look.buttonSize
        implicitHeight: control.look.buttonSize
        opacity: active ? 1 : Metrics.controlDisabledOpacity()
        Accessible.ignored: true

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: control.look.cornerRadius
            fillColor: {
                const fill = tap.pressed && button.active ? control.buttonLook.pressed : control.buttonLook.released
                return Theme[fill.group][fill.name]
            }
            strokeColor: Theme[control.buttonLook.outline.group][control.buttonLook.outline.name]
            strokeWidth: 1
        }
        Rectangle {
            anchors.centerIn: parent
            width: control.look.glyphLength
            height: control.look.glyphThickness
            radius: height / 2
            color: Theme[control.look.glyph.group][control.look.glyph.name]
        }
        Rectangle {
            visible: button.plus
            anchors.centerIn: parent
            width: control.look.glyphThickness
            height: control.look.glyphLength
            radius: width / 2
            color: Theme[control.look.glyph.group][control.look.glyph.name]
        }
        TapHandler {
            id: tap
            onTapped: button.pressedOnce()
        }
    }

    background: FocusRing {
        shown: control.visualFocus
        controlRadius: control.look.cornerRadius
    }

    contentItem: RowLayout {
        spacing: control.look.spacing

        StepButton {
            objectName: "stepDown"
            active: control.canStepDown
            onPressedOnce: control.stepDown()
        }
        Text {
            objectName: "stepperValue"
            text: control.valueText
            textFormat: Text.PlainText
            font: Theme.typo.labelStrong
            color: Theme[control.look.valueText.group][control.look.valueText.name]
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        StepButton {
            objectName: "stepUp"
            plus: true
            active: control.canStepUp
            onPressedOnce: control.stepUp()
        }
    }
}
