import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One verification step of the update sheet: state icon (a spinner while checking), title, detail
// and state word. `row` is the presenter's map; details are the installer's words, shown plainly.
Item {
    id: root

    property var row: ({})

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 20
    Accessible.role: Accessible.StaticText
    Accessible.name: row.accessibilityLabel ?? ""
    Accessible.description: row.detail ?? ""

    RowLayout {
        id: line
        x: 12
        y: 10
        width: root.width - 24
        spacing: 12
        Item {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Accessible.ignored: true
            SymbolIcon {
                anchors.centerIn: parent
                visible: (root.row.symbol ?? "") !== ""
                name: visible ? root.row.symbol : "circle"
                pointSize: 12
                weight: Font.Medium
                color: Theme.color(root.row.tone === "brand" || root.row.tone === "danger" ? "palette" : "ink",
                                   root.row.tone ?? "quaternary")
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: (root.row.symbol ?? "") === ""
                running: visible
                size: 12
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: root.row.title ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.primary
            }
            Text {
                objectName: "stepDetail"
                Layout.fillWidth: true
                text: root.row.detail ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: "stepWord"
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 8
            text: root.row.word ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.labelStrong
            color: Theme.color(root.row.tone === "brand" || root.row.tone === "danger" ? "palette" : "ink",
                               root.row.tone ?? "quaternary")
        }
    }
}
