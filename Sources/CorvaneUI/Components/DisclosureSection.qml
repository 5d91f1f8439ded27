import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// A title row with a chevron (right when collapsed, down when expanded) over content that shows
// only while `expanded`. `expanded` is the caller's: clicking the row, or Space while it has
// focus (Right to open, Left to close), emits `toggled(expanded)` with the wanted state. The
// content is what is declared inside the section.
T.Control {
    id: control

    property bool expanded: false
    property string title
    property string accessibleName: title
    property string accessibleHint
    default property alias content: body.data
    readonly property var look: Metrics.disclosureLook()

    signal toggled(bool expanded)

    function request(open) {
        if (enabled && open !== expanded) toggled(open)
    }

    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : Metrics.controlDisabledOpacity()
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: ColumnLayout {
        spacing: control.look.contentSpacing

        T.Control {
            id: header

            objectName: "disclosureHeader"
            focusPolicy: Qt.StrongFocus
            topPadding: control.look.rowPadding
            bottomPadding: control.look.rowPadding
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            Layout.fillWidth: true

            Accessible.role: Accessible.Button
            Accessible.name: control.accessibleName
            Accessible.description: control.accessibleHint
            Accessible.checkable: true
            Accessible.checked: control.expanded
            Accessible.focusable: true
            Accessible.onPressAction: control.request(!control.expanded)

            Keys.onSpacePressed: (event) => { event.accepted = true; control.request(!control.expanded) }
            Keys.onRightPressed: (event) => { event.accepted = true; control.request(true) }
            Keys.onLeftPressed: (event) => { event.accepted = true; control.request(false) }

            TapHandler {
                onTapped: control.request(!control.expanded)
            }

            background: FocusRing {
                shown: header.visualFocus
                controlRadius: Theme.radius.inset
            }

            contentItem: RowLayout {
                spacing: control.look.spacing

                SymbolIcon {
                    objectName: "disclosureChevron"
                    name: control.expanded ? "chevron.down" : "chevron.right"
                    pointSize: control.look.chevronSize
                    weight: Font.DemiBold
                    color: Theme[control.look.chevron.group][control.look.chevron.name]
                    Accessible.ignored: true
                }
                Text {
                    text: control.title
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme[control.look.title.group][control.look.title.name]
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }
            }
        }

        ColumnLayout {
            id: body

            objectName: "disclosureBody"
            visible: control.expanded
            spacing: control.look.contentSpacing
            Layout.fillWidth: true
        }
    }
}
