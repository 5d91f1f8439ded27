import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One module of the latest scan's breakdown: the module's icon tile and the size of its findings,
// its title, and the number of findings with its unit ("1 item", "2 items"). Every text comes
// ready-made from the activity presentation.
MosaicCard {
    id: tile

    property string module: "clean"
    property string title
    property string bytesText
    property string countText
    property string unitText

    objectName: "moduleBreakdownTile_" + module
    accent: (Theme.modules[module] ?? Theme.modules.fallback).accent
    cornerRadius: 16
    interactive: false
    implicitHeight: Math.max(126, content.implicitHeight + 32)
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: countText + " " + unitText + ", " + bytesText

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            ModuleIconTile {
                Layout.alignment: Qt.AlignTop
                module: tile.module
                size: 34
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Text {
                objectName: "tileBytes"
                Layout.alignment: Qt.AlignTop
                text: tile.bytesText
                textFormat: Text.PlainText
                font: Theme.typo.mono
                color: Theme.ink.secondary
                Accessible.ignored: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: tile.title
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "tileCount"
                Layout.alignment: Qt.AlignBaseline
                text: tile.countText
                textFormat: Text.PlainText
                font: Theme.typo.metric
                color: Theme.ink.primary
                Accessible.ignored: true
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: tile.unitText
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
        }
    }
}
