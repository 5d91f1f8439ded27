import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A section title with a small overline above it and an optional view at the right end of the row
// (`trailing`, a Component). Read as one heading: eyebrow and title together.
Item {
    id: root

    property string eyebrow
    property string title
    property Component trailing: null

    Layout.fillWidth: true
    implicitWidth: titleBlock.implicitWidth + (trailingLoader.item ? 12 + trailingLoader.implicitWidth : 0)
    implicitHeight: Math.max(titleBlock.implicitHeight, trailingLoader.implicitHeight)

    Accessible.role: Accessible.Heading
    Accessible.name: eyebrow + ", " + title

    ColumnLayout {
        id: titleBlock
        anchors.left: parent.left
        anchors.right: trailingLoader.item ? trailingLoader.left : parent.right
        anchors.rightMargin: trailingLoader.item ? 12 : 0
        anchors.top: parent.top
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: root.eyebrow
            font: Theme.typo.eyebrow
            color: Theme.ink.tertiary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            font: Theme.typo.section
            color: Theme.ink.primary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    Loader {
        id: trailingLoader
        anchors.right: parent.right
        anchors.top: parent.top
        sourceComponent: root.trailing
    }
}
