import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The switch row several settings blocks share: the symbol on a circle of its tint, the title and
// a switch, padded 16 points at the sides and 10 above and below. `row` is a toggle row of the
// presentation; a flip emits `toggled` with the wanted state, and the block writes the model.
RowLayout {
    id: toggle

    property var row: ({})
    readonly property color tintColor: row.tint && row.tint.group ? Theme[row.tint.group][row.tint.name] : Theme.palette.brand

    signal toggled(bool on)

    objectName: "toggleRow_" + (row.key ?? "")
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    Layout.topMargin: 10
    Layout.bottomMargin: 10
    spacing: 12

    Item {
        implicitWidth: 26
        implicitHeight: 26
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.withOpacity(toggle.tintColor, 0.14)
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: toggle.row.symbol ?? "circle"
            pointSize: 12
            weight: Font.Medium
            color: toggle.tintColor
        }
    }
    Text {
        Layout.fillWidth: true
        text: toggle.row.title ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.bodyStrong
        color: Theme.ink.primary
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }
    SettingSwitch {
        objectName: "toggleSwitch_" + (toggle.row.key ?? "")
        Layout.leftMargin: 12
        checked: toggle.row.on ?? false
        accessibleName: toggle.row.title ?? ""
        accessibleHint: toggle.row.accessibilityHint ?? ""
        onToggled: (on) => toggle.toggled(on)
    }
}
