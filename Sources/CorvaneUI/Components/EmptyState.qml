import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A centred explanation where a result area has nothing to show: symbol, title, wrapping detail
// and, only when both `actionTitle` and `action` are given, a primary button that runs `action`.
Panel {
    id: root

    property string icon: "tray"
    property string title
    property string detail
    property var actionTitle: undefined
    property var action: null
    readonly property bool hasAction: actionTitle !== undefined && actionTitle !== null && typeof action === "function"

    padded: true
    Layout.fillWidth: true

    // Positioners, not layouts: a wrapping text's height follows its current width at once, so the
    // button always sits below the text even after the area has narrowed from a wider one (a
    // layout kept the heights of the wider pass and drew the button over the sentence).
    Item {
        anchors.fill: parent
        implicitWidth: Math.min(420, Math.max(titleText.implicitWidth, detailText.implicitWidth))
        implicitHeight: stack.height + 56

        Column {
            id: stack
            y: 28
            width: parent.width
            spacing: 12

            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.icon
                pointSize: 28
                weight: Font.Light
                color: Theme.ink.tertiary
                Accessible.ignored: true
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 420)
                spacing: 6
                Text {
                    id: titleText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.title
                    textFormat: Text.PlainText
                    font: Theme.typo.title
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                }
                Text {
                    id: detailText
                    objectName: "emptyDetail"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.detail
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                }
            }
            // The button, 8 points further down than the column's spacing.
            Item {
                visible: root.hasAction
                width: parent.width
                height: actionButton.height + 8
                PrimaryButton {
                    id: actionButton
                    objectName: "emptyAction"
                    y: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    tone: "brand"
                    text: root.hasAction ? root.actionTitle : ""
                    onClicked: root.action()
                    Accessible.name: text
                    Accessible.description: Metrics.emptyStateActionHint()
                }
            }
        }
    }
}
