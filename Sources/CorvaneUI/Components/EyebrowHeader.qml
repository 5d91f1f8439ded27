import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A section title with a small overline above it and an optional view at the right end of the row
// (`trailing`, a Component). Read as one heading: eyebrow and title together.
//
// The row is a layout rather than an item sized by a binding on its children's implicit widths:
// the wrapping texts change their implicit size while the title block is laid out, so such a
// binding re-entered itself (a binding loop) whenever the header was resized.
RowLayout {
    id: root

    property string eyebrow
    property string title
    property Component trailing: null

    Layout.fillWidth: true
    spacing: 12

    Accessible.role: Accessible.Heading
    Accessible.name: eyebrow + ", " + title

    ColumnLayout {
        id: titleBlock
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: root.eyebrow
            textFormat: Text.PlainText
            font: Theme.typo.eyebrow
            color: Theme.ink.tertiary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font: Theme.typo.section
            color: Theme.ink.primary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    Loader {
        id: trailingLoader
        // Out of the row (and its spacing) when there is nothing to show.
        visible: root.trailing !== null
        Layout.alignment: Qt.AlignTop | Qt.AlignRight
        sourceComponent: root.trailing
    }
}
