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

    Item {
        anchors.fill: parent
        implicitWidth: stack.implicitWidth
        implicitHeight: stack.implicitHeight + 56

        ColumnLayout {
            id: stack
            anchors.fill: parent
            anchors.topMargin: 28
            anchors.bottomMargin: 28
            spacing: 12

            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                name: root.icon
                pointSize: 28
                weight: Font.Light
                color: Theme.ink.tertiary
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 420
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.title
                    textFormat: Text.PlainText
                    font: Theme.typo.title
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "emptyDetail"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.detail
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                }
            }
            PrimaryButton {
                objectName: "emptyAction"
                visible: root.hasAction
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                tone: "brand"
                text: root.hasAction ? root.actionTitle : ""
                onClicked: root.action()
                Accessible.name: text
                Accessible.description: Metrics.emptyStateActionHint()
            }
        }
    }
}
