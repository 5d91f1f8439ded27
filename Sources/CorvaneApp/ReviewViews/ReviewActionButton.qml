import QtQuick
import Corvane.UI

// A button of the review views: symbol and title (or the symbol alone) in the look `spec` names
// ("primary" in its tone, or "ghost"), with the spoken texts of `spec` (a presenter's button).
StyledButton {
    id: control

    property var spec: ({})
    property bool iconOnly: false
    property string tooltip

    buttonStyle: spec.style ?? "primary"
    tone: spec.tone ?? "brand"
    text: spec.title ?? ""
    enabled: spec.enabled ?? true
    leftPadding: iconOnly ? 8 : look.horizontalPadding
    rightPadding: iconOnly ? 8 : look.horizontalPadding
    Accessible.name: spec.accessibilityLabel ?? ""
    Accessible.description: Metrics.controlAccessibleDescription(spec.accessibilityValue ?? "",
                                                                 spec.accessibilityHint ?? "")

    contentItem: Row {
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.spec.symbol ?? "circle"
            color: Theme[control.look.label.group][control.look.label.name]
            pointSize: 11
            weight: Font.Medium
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !control.iconOnly
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: Theme[control.look.label.group][control.look.label.name]
            maximumLineCount: 1
        }
    }
}
