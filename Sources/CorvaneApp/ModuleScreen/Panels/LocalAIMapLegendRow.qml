import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One artefact type of the map's legend: swatch, title, item count and size on a soft plate.
Item {
    id: root

    property var row: ({})
    property color swatch: Theme.ink.tertiary

    implicitHeight: content.implicitHeight + 16

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 6
        fillColor: Theme.withOpacity(Theme.surface.control, 0.6)
    }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8
        ContinuousShape {
            objectName: "legendSwatch"
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            cornerRadius: 3
            fillColor: root.swatch
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.row.title ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.primary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: root.row.countLine ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Text {
            text: root.row.sizeText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.monoStrong
            color: Theme.ink.primary
            maximumLineCount: 1
        }
    }
}
