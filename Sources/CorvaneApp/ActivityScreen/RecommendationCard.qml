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
    implicitHeight: Math.max(136, content.implicitHeight + 32)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ModuleIconTile {
                Layout.alignment: Qt.AlignTop
                module: card.rec.module ?? "dashboard"
                size: 30
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    objectName: "recommendationTitle"
                    Layout.fillWidth: true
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
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.rec.detail ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }
        RowLayout {
            Layout.fillWidth: true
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
