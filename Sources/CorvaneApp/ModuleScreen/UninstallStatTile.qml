import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One tile of the uninstall review's stats row: a label over a value, read as that pair.
Item {
    id: tile

    property string label
    property string value

    implicitHeight: column.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: label
    Accessible.description: value

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 8
        fillColor: Theme.surface.control
    }
    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 3
        Text {
            Layout.fillWidth: true
            text: tile.label
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.tertiary
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.ceil(fontInfo.pixelSize * 1.3)
            text: tile.value
            textFormat: Text.PlainText
            font: Theme.typo.metric
            color: Theme.ink.primary
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.typo.metric.pointSize * 0.7
            Accessible.ignored: true
        }
    }
}
