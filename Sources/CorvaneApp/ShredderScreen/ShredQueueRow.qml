import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One file of the shred queue: status symbol, name, path and size, the row's note, its own
// progress bar while shredding, the status pill and the control of its state. Acts by item id.
HoverLift {
    id: rowItem

    required property var row
    property QtObject shredder: null
    readonly property color tone: Theme[row.tone.group][row.tone.name]

    liftScale: 1.005
    lift: 2
    tint: Theme.palette.danger
    implicitHeight: content.implicitHeight + 20
    Accessible.role: Accessible.Grouping
    Accessible.name: row.fileName

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: rowItem.row.symbol
            pointSize: 15
            color: rowItem.tone
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: rowItem.row.fileName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: Theme.typo.body
                color: Theme.ink.primary
            }
            Text {
                Layout.fillWidth: true
                text: rowItem.row.detail
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
            Text {
                Layout.fillWidth: true
                visible: rowItem.row.message !== ""
                text: rowItem.row.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.typo.label
                color: rowItem.tone
            }
            ShredProgressBar {
                id: fileBar
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: rowItem.row.showsBar
                barHeight: 4
                fillWidth: rowItem.shredder ? rowItem.shredder.fillWidth(rowItem.row.fraction, width) : 0
                Accessible.role: Accessible.ProgressBar
                Accessible.name: rowItem.row.barAccessibilityLabel
                Accessible.description: rowItem.row.barAccessibilityValue
            }
        }
        Item { Layout.minimumWidth: 8; Layout.preferredWidth: 8 }
        Pill {
            Layout.alignment: Qt.AlignVCenter
            text: rowItem.row.pillText
            tone: rowItem.row.pillTone
        }
        StyledButton {
            objectName: "rowControl"
            Layout.alignment: Qt.AlignVCenter
            visible: rowItem.row.control !== "spinner"
            buttonStyle: rowItem.row.control === "confirm" ? "primary" : "quiet"
            tone: rowItem.row.control === "confirm" ? "danger" : "brand"
            symbol: rowItem.row.control === "remove" ? "xmark.circle" : ""
            text: rowItem.row.controlText
            enabled: rowItem.row.controlEnabled
            Accessible.name: rowItem.row.controlAccessibilityLabel
            Accessible.description: rowItem.row.controlAccessibilityHint
            onClicked: {
                if (!rowItem.shredder) return
                const id = rowItem.row.id
                if (rowItem.row.control === "confirm") rowItem.shredder.confirmItem(id)
                else if (rowItem.row.control === "undo") rowItem.shredder.unconfirmItem(id)
                else if (rowItem.row.control === "remove") rowItem.shredder.removeItem(id)
            }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignVCenter
            visible: rowItem.row.control === "spinner"
            running: visible
            size: 16
            Accessible.ignored: true
        }
    }
}
