import QtQuick
import QtQuick.Layouts
import Corvane.UI

// What a section shows when it has nothing: a quiet symbol, a title and a centred detail on the
// inset surface, read as title and detail together.
Item {
    id: root

    property string icon
    property string title
    property string detail

    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + detail

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 6
        fillColor: Theme.surface.inset
    }
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 4
        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: root.icon
            color: Theme.ink.quaternary
            pointSize: 14
            Accessible.ignored: true
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font: Theme.typo.labelStrong
            color: Theme.ink.secondary
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.detail
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.tertiary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }
    }
}
