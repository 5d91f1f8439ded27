import QtQuick
import Corvane.UI
import "MenuTone.js" as Tone

// The overall status as a capsule: the status symbol and word in its tint on the soft fill,
// read as "Status: <word>".
Item {
    id: root

    // {symbol, text, tint, softFill, accessibilityLabel}
    property var pill: ({})
    readonly property color tint: Tone.color(Theme, pill.tint, Theme.palette.brand)

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: pill.accessibilityLabel ?? ""

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: height / 2
        fillColor: Tone.color(Theme, root.pill.softFill, "transparent")
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.pill.symbol ?? "circle"
            color: root.tint
            pointSize: 9
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.pill.text ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.eyebrow
            color: root.tint
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
