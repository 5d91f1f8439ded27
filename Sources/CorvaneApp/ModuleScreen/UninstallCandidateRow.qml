import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A row of the uninstall review's file list: symbol, name, role and path, size. Read as one
// element: the name, with the role and the size as its value.
Item {
    id: row

    // The roles of a row of the review's file list.
    required property string symbol
    required property string name
    required property string detail
    required property string sizeText
    required property string spokenValue

    implicitHeight: content.implicitHeight + 16
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.description: spokenValue

    RowLayout {
        id: content
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 12
        SymbolIcon {
            Layout.preferredWidth: 16
            name: row.symbol
            pointSize: 12
            weight: Font.Medium
            color: Theme.ink.tertiary
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme.ink.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                font: Theme.typo.mono
                color: Theme.ink.tertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
        Text {
            text: row.sizeText
            textFormat: Text.PlainText
            font: Theme.typo.monoStrong
            color: Theme.ink.secondary
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
