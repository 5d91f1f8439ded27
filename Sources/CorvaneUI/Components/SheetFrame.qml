import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// The one modal sheet: centred on the window over a dimmed backdrop, with a title, an optional
// subtitle, a body that scrolls when the window is too short for it (what is declared inside the
// sheet) and a footer row of buttons (`footer`, laid out from the right).
//
// Keys: Escape emits `cancelled()` and closes the sheet, unless `cancelEnabled` is false (then it
// does nothing). A focused button takes Return and Enter itself; with none focused, a `destructive`
// sheet (its action removes or deletes things) takes them as Escape, its safe choice, so its action
// runs only from its own button; any other sheet emits `accepted()` only while
// `defaultActionEnabled`, and leaves closing to the caller, which may keep the sheet open. A held
// Return acts once: the press that opened the sheet from a button must not go on to close it or
// run its action. A destructive sheet opens with no button focused, so a button focused in an
// earlier opening never takes Return or Space again unseen. A press outside does nothing. However it
// closes (Escape, `close()`, the caller's binding of `visible`, being destroyed while open), the
// sheet emits `dismissed()` exactly once per opening.
T.Popup {
    id: sheet

    property string title
    property string subtitle
    property bool cancelEnabled: true
    property bool destructive: false
    // Ignored on a destructive sheet.
    property bool defaultActionEnabled: false
    property real preferredWidth: look.defaultWidth
    property string accessibleName: title
    property string accessibleHint: subtitle
    // False for a sheet that draws its own footer edge to edge: the footer row then takes no room.
    property bool reservesFooter: true
    default property alias body: bodyColumn.data
    property alias footer: footerRow.data
    readonly property var look: Metrics.sheetLook()
    readonly property real windowWidth: parent ? parent.width : preferredWidth
    readonly property real windowHeight: parent ? parent.height : implicitHeight
    property bool dismissalPending: false

    signal cancelled()
    signal accepted()
    signal dismissed()

    function cancel() {
        if (!opened && !visible) return
        if (!cancelEnabled) return
        cancelled()
        close()
    }
    // What Return and Enter do when no button takes them.
    function triggerDefault() {
        if (destructive) cancel()
        else if (visible && defaultActionEnabled) accepted()
    }
    function finishDismissal() {
        if (!dismissalPending) return
        dismissalPending = false
        dismissed()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    padding: look.padding
    width: Math.min(preferredWidth, windowWidth - 2 * look.marginToWindow)
    height: Math.min(implicitHeight, windowHeight - 2 * look.marginToWindow)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    onAboutToShow: {
        dismissalPending = true
        if (destructive) keySink.focus = true
    }
    onClosed: finishDismissal()
    Component.onDestruction: finishDismissal()

    T.Overlay.modal: Rectangle {
        objectName: "sheetBackdrop"
        color: Theme.dark ? sheet.look.backdrop.dark : sheet.look.backdrop.light
    }

    background: Item {
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: sheet.look.cornerRadius
            fillColor: Theme[sheet.look.fill.group][sheet.look.fill.name]
            strokeColor: Theme[sheet.look.outline.group][sheet.look.outline.name]
            strokeWidth: 1
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: ShadowEffect {
                shadowRadius: sheet.look.shadowRadius
                verticalOffset: sheet.look.shadowOffsetY
                color: Theme.panelShadow
            }
        }
    }

    contentItem: FocusScope {
        objectName: "sheetContent"
        focus: true
        implicitWidth: layout.implicitWidth
        implicitHeight: layout.implicitHeight

        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.accessibleName
        Accessible.description: sheet.accessibleHint

        // Holds the focus while no control does; keys it leaves go on to the handler below, and
        // Tab from it reaches the sheet's first control.
        Item {
            id: keySink
            objectName: "sheetKeySink"
        }

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape) {
                event.accepted = true
                sheet.cancel()
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                if (!event.isAutoRepeat) sheet.triggerDefault()
            }
        }

        ColumnLayout {
            id: layout

            anchors.fill: parent
            spacing: sheet.look.spacing

            // A sheet that draws its own header leaves both texts empty.
            ColumnLayout {
                visible: sheet.title !== "" || sheet.subtitle !== ""
                spacing: sheet.look.titleSpacing
                Layout.fillWidth: true

                Text {
                    objectName: "sheetTitle"
                    text: sheet.title
                    textFormat: Text.PlainText
                    font: Theme.typo.headline
                    color: Theme[sheet.look.title.group][sheet.look.title.name]
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "sheetSubtitle"
                    visible: sheet.subtitle !== ""
                    text: sheet.subtitle
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme[sheet.look.subtitle.group][sheet.look.subtitle.name]
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }
            }

            Flickable {
                id: scroller

                objectName: "sheetBody"
                readonly property bool overflowing: contentHeight - height > 0.5

                clip: overflowing
                contentWidth: width
                contentHeight: bodyColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                implicitHeight: bodyColumn.implicitHeight
                implicitWidth: bodyColumn.implicitWidth
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: Math.min(implicitHeight, Theme.space.xxxl)

                T.ScrollBar.vertical: T.ScrollBar {
                    visible: scroller.overflowing
                    policy: T.ScrollBar.AlwaysOn
                    implicitWidth: Theme.space.s
                    contentItem: Rectangle {
                        radius: width / 2
                        color: Theme.ink.quaternary
                    }
                }

                ColumnLayout {
                    id: bodyColumn

                    width: scroller.width
                    spacing: sheet.look.spacing
                }
            }

            RowLayout {
                visible: sheet.reservesFooter
                spacing: sheet.look.footerSpacing
                Layout.fillWidth: true

                Item { Layout.fillWidth: true }
                RowLayout {
                    id: footerRow

                    objectName: "sheetFooter"
                    spacing: sheet.look.footerSpacing
                }
            }
        }
    }
}
