import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The top of every page: eyebrow over the title (a heading for accessibility) and, when given, a
// summary of at most two lines; controls at the trailing end after a gap of at least 16 points; a
// divider across the full width. Texts are shown as given.
ColumnLayout {
    id: header

    property string eyebrow
    property string title
    property var summary: undefined // text, or undefined/null for none
    property Component trailing: null
    readonly property bool hasSummary: summary !== undefined && summary !== null

    spacing: 10
    Layout.fillWidth: true
    // One container for assistive technology; its texts stay separately readable.
    Accessible.role: Accessible.Grouping

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        ColumnLayout {
            objectName: "screenHeaderTitles"
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: header.eyebrow
                textFormat: Text.PlainText
                font: Theme.typo.eyebrow
                color: Theme.ink.tertiary
            }
            Text {
                objectName: "screenTitle"
                Layout.fillWidth: true
                text: header.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.typo.display
                color: Theme.ink.primary
                Accessible.role: Accessible.Heading
                Accessible.name: header.title
            }
            Text {
                objectName: "screenSummary"
                visible: header.hasSummary
                Layout.fillWidth: true
                Layout.topMargin: 1
                text: header.hasSummary ? header.summary : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.typo.body
                color: Theme.ink.secondary
            }
        }
        Item {
            objectName: "screenHeaderGap"
            Layout.minimumWidth: 16
            Layout.preferredWidth: 16
        }
        Loader {
            objectName: "screenHeaderTrailing"
            Layout.alignment: Qt.AlignTop
            active: header.trailing !== null
            sourceComponent: header.trailing
        }
    }
    Hairline {}
}
