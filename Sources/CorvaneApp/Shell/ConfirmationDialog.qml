import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// One modal confirmation: title, message (shown as plain text: it holds names and paths), a
// destructive confirm button and "Cancel". It opens while `pending` is true and closes when it
// turns false; any close (Cancel, Escape, the confirm) emits `dismissed`, which clears the pending
// value, so the same request can be made again. Return and Enter take the safe choice (the closing
// button) unless the keyboard focus is on a button, which those keys then press.
T.Dialog {
    id: dialog

    property bool pending: false
    property string alertTitle
    property string alertMessage
    property string confirmTitle
    // The closing button's title ("OK" for an alert that only informs).
    property string cancelTitle: "Cancel"
    // A third choice at the leading edge ("Don't Save"), shown when titled.
    property string alternateTitle
    property string confirmTone: "danger"
    signal confirmed()
    signal alternated()
    signal dismissed()

    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 22
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    title: alertTitle

    onPendingChanged: pending ? open() : close()
    Component.onCompleted: if (pending) open()
    onClosed: dismissed()

    T.Overlay.modal: Rectangle {
        color: Theme.withOpacity("black", Theme.dark ? 0.45 : 0.22)
    }

    background: ContinuousShape {
        cornerRadius: Theme.radius.card
        fillColor: Theme.surface.panel
        strokeColor: Theme.surface.hairlineStrong
        strokeWidth: 1
    }

    contentItem: ColumnLayout {
        spacing: 14
        focus: true
        Keys.onReturnPressed: event => { event.accepted = true; if (!event.isAutoRepeat) dialog.close() }
        Keys.onEnterPressed: event => { event.accepted = true; if (!event.isAutoRepeat) dialog.close() }
        Text {
            objectName: "alertTitle"
            Layout.fillWidth: true
            text: dialog.alertTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.typo.section
            color: Theme.ink.primary
            Accessible.role: Accessible.Heading
        }
        Text {
            objectName: "alertMessage"
            Layout.fillWidth: true
            text: dialog.alertMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.typo.body
            color: Theme.ink.secondary
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 10
            GhostButton {
                objectName: "alertAlternate"
                visible: dialog.alternateTitle.length > 0
                text: dialog.alternateTitle
                onClicked: {
                    dialog.alternated()
                    dialog.close()
                }
            }
            Item { Layout.fillWidth: true }
            GhostButton {
                objectName: "alertCancel"
                text: dialog.cancelTitle
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "alertConfirm"
                visible: dialog.confirmTitle.length > 0
                tone: dialog.confirmTone
                text: dialog.confirmTitle
                onClicked: {
                    dialog.confirmed()
                    dialog.close()
                }
            }
        }
    }
}
