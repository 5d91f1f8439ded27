import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// One application of the list: its image, name and size text on a control-coloured card, tinted
// with the module's accent when selected. The whole card takes the press. `tile` is the
// presenter's map.
Item {
    id: root

    property var tile: ({})
    property color accent: Theme.palette.brand
    property string accessibilityHint
    readonly property bool selected: tile.selected ?? false

    signal pressed()

    implicitHeight: Math.max(104, column.implicitHeight + 20)

    Accessible.role: Accessible.Button
    Accessible.name: tile.name ?? ""
    // The size text (and ", selected"), then what pressing does.
    Accessible.description: (tile.accessibilityValue ?? "") + ". " + accessibilityHint
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: root.pressed()

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 8
        fillColor: root.selected ? Theme.withOpacity(root.accent, 0.12) : Theme.surface.control
        strokeColor: root.selected ? Theme.withOpacity(root.accent, 0.42) : Theme.surface.hairline
        strokeWidth: 1
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 7
        AppIconImage {
            Layout.alignment: Qt.AlignHCenter
            size: 42
            source: root.tile.icon ?? ""
        }
        Text {
            objectName: "appTileName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.tile.name ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.labelStrong
            color: Theme.ink.primary
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.tile.sizeText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.tertiary
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.pressed()
    }
}
