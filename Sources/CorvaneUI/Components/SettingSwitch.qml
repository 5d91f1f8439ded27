import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// An on/off switch with an optional title and hint beside it. It shows `checked` as the caller
// binds it; a click anywhere on it, or Space while it has focus, emits `toggled(on)` with the
// wanted state and leaves `checked` alone, so the caller writes its model and the binding follows.
// The knob slides over 0.15 s, at once under reduced motion.
T.Control {
    id: control

    property bool checked: false
    property string title
    property string hint
    property string accessibleName: title
    property string accessibleHint: hint
    readonly property string accessibilityValue: Metrics.switchAccessibilityValue(checked)
    readonly property var look: Metrics.switchLook()

    signal toggled(bool on)

    function flip() {
        if (enabled) toggled(!checked)
    }

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : Metrics.controlDisabledOpacity()
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.description: Metrics.controlAccessibleDescription(accessibilityValue, accessibleHint)
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.focusable: true
    Accessible.onToggleAction: flip()
    Accessible.onPressAction: flip()

    Keys.onSpacePressed: (event) => { event.accepted = true; flip() }

    TapHandler {
        onTapped: control.flip()
    }

    contentItem: RowLayout {
        spacing: control.look.spacing

        ColumnLayout {
            visible: control.title !== "" || control.hint !== ""
            spacing: control.look.textSpacing
            Layout.fillWidth: true

            Text {
                objectName: "switchTitle"
                visible: control.title !== ""
                text: control.title
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme[control.look.title.group][control.look.title.name]
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                Accessible.ignored: true
            }
            Text {
                objectName: "switchHint"
                visible: control.hint !== ""
                text: control.hint
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme[control.look.hint.group][control.look.hint.name]
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.ignored: true
            }
        }

        Item {
            objectName: "switchTrack"
            implicitWidth: control.look.trackWidth
            implicitHeight: control.look.trackHeight
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter

            ContinuousShape {
                anchors.fill: parent
                cornerRadius: height / 2
                continuous: false
                fillColor: control.checked ? Theme[control.look.trackOn.group][control.look.trackOn.name]
                                           : Theme[control.look.trackOff.group][control.look.trackOff.name]
                Behavior on fillColor {
                    enabled: !Theme.reduceMotion
                    ColorAnimation { duration: control.look.duration }
                }
            }
            ContinuousShape {
                objectName: "switchKnob"
                readonly property real side: parent.height - 2 * control.look.knobInset
                width: side
                height: side
                y: control.look.knobInset
                x: control.checked ? parent.width - side - control.look.knobInset : control.look.knobInset
                shape: ContinuousShape.Ellipse
                fillColor: control.look.knob
                strokeColor: Theme.withOpacity(Theme[control.look.knobOutline.group][control.look.knobOutline.name],
                                               control.look.knobOutline.opacity)
                strokeWidth: 1
                Behavior on x {
                    enabled: !Theme.reduceMotion
                    NumberAnimation { duration: control.look.duration; easing.type: Easing.OutCubic }
                }
            }
            FocusRing {
                shown: control.visualFocus
                controlRadius: parent.height / 2
            }
        }
    }
}
