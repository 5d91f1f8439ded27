import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One provider of the cloud block: glyph, title and status detail, the status pill and the
// controls the status allows (or a small spinner while signing in), and the setup instructions
// under it while they are open. Every text, tone and control comes from `row` (the presenter's);
// each control calls the block's model by the provider's id.
ColumnLayout {
    id: providerRow

    property var row: ({})
    property var model: null

    objectName: "cloudRow_" + (row.id ?? "")
    spacing: 8
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    Layout.topMargin: 10
    Layout.bottomMargin: 10

    Accessible.role: Accessible.Grouping
    Accessible.name: row.accessibilityLabel ?? ""
    Accessible.description: row.detail ?? ""

    function act(action) {
        if (!model) return
        const id = row.id ?? ""
        if (action === "review") model.openReview(id)
        else if (action === "disconnect") model.disconnectProvider(id)
        else if (action === "setupHelp") model.toggleProviderInstructions(id)
        else if (action === "connect") model.connectProvider(id)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        GradientGlyph {
            Layout.alignment: Qt.AlignVCenter
            symbol: providerRow.row.symbol ?? "circle"
            accent: Theme.palette[providerRow.row.accent ?? "brand"]
            size: 30
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: providerRow.row.title ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.body
                color: Theme.ink.primary
                elide: Text.ElideRight
            }
            Text {
                objectName: "cloudRowDetail"
                Layout.fillWidth: true
                text: providerRow.row.detail ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Item { Layout.minimumWidth: 8; Layout.preferredWidth: 8 }

        Pill {
            Layout.alignment: Qt.AlignVCenter
            text: providerRow.row.pillText ?? ""
            tone: providerRow.row.pillTone ?? "neutral"
        }

        Repeater {
            model: providerRow.row.buttons ?? []
            delegate: StyledButton {
                required property var modelData
                objectName: "cloudButton_" + (providerRow.row.id ?? "") + "_" + modelData.action
                Layout.alignment: Qt.AlignVCenter
                buttonStyle: modelData.style
                tone: modelData.tone
                text: modelData.text
                Accessible.name: modelData.accessibilityLabel
                Accessible.description: modelData.accessibilityHint
                onClicked: providerRow.act(modelData.action)
            }
        }

        BusyIndicator {
            objectName: "cloudRowProgress"
            Layout.alignment: Qt.AlignVCenter
            visible: providerRow.row.showsProgress ?? false
            running: visible
            size: 14
            accessibleName: providerRow.row.progressLabel ?? ""
        }
    }

    Rectangle {
        objectName: "cloudInstructions"
        visible: providerRow.row.showsInstructions ?? false
        Layout.fillWidth: true
        implicitHeight: instructionLines.implicitHeight + 24
        radius: 6
        color: Theme.surface.inset
        Accessible.role: Accessible.StaticText
        Accessible.name: providerRow.row.instructionsLabel ?? ""

        ColumnLayout {
            id: instructionLines
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4

            Repeater {
                model: providerRow.row.instructions ?? []
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
