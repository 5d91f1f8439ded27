import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One block of the settings screen: a heading (eyebrow, title, optional trailing view) over a card
// in the block's accent, rounded 16 points and still under the pointer. The block's children form
// the card's column (no spacing, no padding of its own); `footer`, when not empty, is one line
// under the card.
ColumnLayout {
    id: block

    property var header: ({})
    property Component trailing: null
    property color accent: Theme.palette.brand
    property string footer
    property real cardSpacing: 0
    property real cardTopPadding: 0
    property real cardBottomPadding: 0
    default property alias content: body.data

    Layout.fillWidth: true
    spacing: 12

    EyebrowHeader {
        eyebrow: block.header.eyebrow ?? ""
        title: block.header.title ?? ""
        trailing: block.trailing
    }

    MosaicCard {
        objectName: "settingsCard"
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + block.cardTopPadding + block.cardBottomPadding
        accent: block.accent
        cornerRadius: 16
        interactive: false

        ColumnLayout {
            id: body
            y: block.cardTopPadding
            width: parent.width
            spacing: block.cardSpacing
        }
    }

    Text {
        objectName: "settingsBlockFooter"
        visible: block.footer !== ""
        Layout.fillWidth: true
        text: block.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.typo.label
        color: Theme.ink.secondary
    }
}
