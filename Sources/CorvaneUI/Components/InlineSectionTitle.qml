import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A one-line title with an optional detail pushed to the right (absent when `detail` is undefined).
RowLayout {
    id: root

    property string title
    property var detail: undefined
    readonly property bool hasDetail: detail !== undefined && detail !== null

    Layout.fillWidth: true
    spacing: 8

    Text {
        text: root.title
        textFormat: Text.PlainText
        font: Theme.typo.title
        color: Theme.ink.primary
        Layout.alignment: Qt.AlignBaseline
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
    Text {
        visible: root.hasDetail
        text: root.hasDetail ? root.detail : ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
        Layout.alignment: Qt.AlignBaseline
    }
}
