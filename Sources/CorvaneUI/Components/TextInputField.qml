import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// One line of text entry with a placeholder, an optional leading symbol (`symbol`, "magnifyingglass"
// for a search field) and an optional clear button (`clearable`, shown while there is text).
// `text` may be bound by the caller: typing keeps the binding and emits `edited(text)`; the clear
// button empties the field and emits `edited("")` and `cleared()`; Return emits `accepted()`.
//
// `masked` is for secrets: the field shows dots, and its text never reaches anything that reads
// the screen: not the accessible name or description, not the accessible value (the field says it
// is a password field), and not the screen capture, which skips masked fields.
T.Control {
    id: control

    property alias text: input.text
    property string placeholder
    property string symbol
    property bool clearable: false
    property bool masked: false
    property int maximumLength: 32767
    property string accessibleName: placeholder
    property string accessibleHint
    property string clearAccessibleName: "Clear"
    property string clearAccessibleHint
    readonly property var look: Metrics.textFieldLook()
    readonly property alias inputItem: input

    signal edited(string text)
    signal accepted()
    signal cleared()

    function clear() {
        if (input.text === "") return
        input.clear()
        edited("")
        cleared()
    }

    // Focus lives in the text itself: Tab stops there once, and focusing the field hands it on.
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    opacity: enabled ? 1 : Metrics.controlDisabledOpacity()
    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    implicitWidth: look.defaultWidth
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    onActiveFocusChanged: if (activeFocus) input.forceActiveFocus(Qt.OtherFocusReason)

    TapHandler {
        onTapped: input.forceActiveFocus(Qt.MouseFocusReason)
    }

    background: Item {
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: control.look.cornerRadius
            fillColor: Theme[control.look.fill.group][control.look.fill.name]
            strokeColor: Theme[control.look.outline.group][control.look.outline.name]
            strokeWidth: 1
        }
        FocusRing {
            shown: input.activeFocus
            controlRadius: control.look.cornerRadius
        }
    }

    contentItem: RowLayout {
        spacing: control.look.spacing

        SymbolIcon {
            objectName: "fieldSymbol"
            visible: control.symbol !== ""
            name: control.symbol
            pointSize: control.look.symbolSize
            color: Theme[control.look.symbol.group][control.look.symbol.name]
            Accessible.ignored: true
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: input.implicitHeight

            Text {
                objectName: "fieldPlaceholder"
                anchors.fill: parent
                visible: input.text === "" && !input.preeditText
                text: control.placeholder
                textFormat: Text.PlainText
                font: input.font
                color: Theme[control.look.placeholder.group][control.look.placeholder.name]
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
            TextInput {
                id: input

                objectName: "fieldInput"
                anchors.fill: parent
                font: Theme.typo.body
                color: Theme[control.look.text.group][control.look.text.name]
                selectionColor: Theme[control.look.selection.group][control.look.selection.name]
                selectedTextColor: color
                clip: true
                selectByMouse: true
                verticalAlignment: TextInput.AlignVCenter
                maximumLength: control.maximumLength
                echoMode: control.masked ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                inputMethodHints: control.masked ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                                                 : Qt.ImhNone
                activeFocusOnTab: true
                onTextEdited: control.edited(text)
                onAccepted: control.accepted()

                // Qt Quick reports no name for a password field; the masked-text accessibility of
                // this module names it by this label instead.
                readonly property string accessibleLabel: control.accessibleName

                Accessible.role: Accessible.EditableText
                Accessible.name: control.accessibleName
                Accessible.description: control.accessibleHint
                Accessible.passwordEdit: control.masked
                Accessible.searchEdit: control.symbol === "magnifyingglass"
            }
        }
        Item {
            objectName: "fieldClear"
            visible: control.clearable && input.text !== ""
            implicitWidth: clearIcon.implicitWidth
            implicitHeight: clearIcon.implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: control.clearAccessibleName
            Accessible.description: control.clearAccessibleHint
            Accessible.onPressAction: control.clear()

            SymbolIcon {
                id: clearIcon
                anchors.centerIn: parent
                name: "xmark.circle.fill"
                pointSize: control.look.symbolSize
                color: Theme[control.look.symbol.group][control.look.symbol.name]
                Accessible.ignored: true
            }
            TapHandler {
                onTapped: control.clear()
            }
        }
    }
}
