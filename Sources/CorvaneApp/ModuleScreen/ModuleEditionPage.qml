import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The page of a module this edition does not offer: one amber card that says why.
ScreenFrame {
    id: page

    property var screen: ({})
    readonly property real pageHeight: flickable.contentHeight

    eyebrow: screen.eyebrow ?? ""
    title: screen.title ?? ""

    MosaicCard {
        objectName: "editionCard"
        Layout.fillWidth: true
        implicitHeight: editionRow.implicitHeight + 32
        accent: Theme.palette.amber
        cornerRadius: 16
        interactive: false
        Accessible.role: Accessible.StaticText
        Accessible.name: (page.screen.editionHeadline ?? "") + ". " + (page.screen.editionDetail ?? "")

        RowLayout {
            id: editionRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            GradientGlyph {
                Layout.alignment: Qt.AlignTop
                symbol: "lock.shield"
                accent: Theme.palette.amber
                size: 38
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6
                Text {
                    objectName: "editionHeadline"
                    Layout.fillWidth: true
                    text: page.screen.editionHeadline ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: page.screen.editionDetail ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
