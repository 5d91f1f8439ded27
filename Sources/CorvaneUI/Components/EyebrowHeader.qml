import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A section title with a small overline above it and an optional view at the right end of the row
// (`trailing`, a Component). Read as one heading: eyebrow and title together.
//
// The row is a layout rather than an item sized by a binding on its children's implicit widths.
// Eyebrow and title stay on one line each (a long one ends in an ellipsis): a wrapping text's
// height depends on the width the layout has not given it yet, so the header's row took the height
// of a narrow, many-line title and kept it after the row was laid out.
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
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font: Theme.typo.section
            color: Theme.ink.primary
            elide: Text.ElideRight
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
