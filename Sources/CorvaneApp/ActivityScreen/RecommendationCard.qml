import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One active recommendation: the module's icon tile beside the title and the module's pill, the
// optional detail, and the Review (opens the module) and Dismiss buttons. `rec` is a card of the
// activity presentation; the buttons report through the two signals.
MosaicCard {
    id: card

    property var rec: ({})
    signal review(string module)
    signal dismiss(string id)

    objectName: "recommendationCard"
    accent: (Theme.modules[rec.module ?? "dashboard"] ?? Theme.modules.fallback).accent
    cornerRadius: 16
    interactive: false
    implicitHeight: Math.max(136, top.height + 8 + buttons.implicitHeight + 32)

    // Positioners for the texts: a wrapped title's height reaches what follows at once, so the
    // module's pill and the detail never draw over one another (a layout kept the heights of a
    // wider pass). The buttons sit at the card's foot.
    Item {
        id: content
        anchors.fill: parent
        anchors.margins: 16

        Column {
            id: top
            width: parent.width
            spacing: 8

            Item {
                width: parent.width
                height: Math.max(icon.height, heading.height)
                ModuleIconTile {
                    id: icon
                    module: card.rec.module ?? "dashboard"
                    size: 30
                }
                Column {
                    id: heading
                    x: icon.width + 12
                    width: parent.width - x
                    spacing: 4
                    Text {
                        objectName: "recommendationTitle"
                        width: parent.width
                        text: card.rec.title ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Pill {
                        objectName: "recommendationPill"
                        text: card.rec.moduleTitle ?? ""
                        tone: "soft"
                    }
                }
            }
            Text {
                objectName: "recommendationDetail"
                width: parent.width
                visible: text.length > 0
                text: card.rec.detail ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        RowLayout {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 8
            GhostButton {
                objectName: "reviewButton"
                text: card.rec.reviewTitle ?? ""
                Accessible.name: card.rec.reviewAccessibilityLabel ?? ""
                Accessible.description: card.rec.reviewAccessibilityHint ?? ""
                onClicked: card.review(card.rec.module ?? "dashboard")
            }
            Item { Layout.fillWidth: true }
            QuietButton {
                objectName: "dismissButton"
                text: card.rec.dismissTitle ?? ""
                Accessible.name: card.rec.dismissAccessibilityLabel ?? ""
                Accessible.description: card.rec.dismissAccessibilityHint ?? ""
                onClicked: card.dismiss(card.rec.id ?? "")
            }
        }
    }
}
