import QtQuick
import QtQuick.Layouts
import Corvane.UI

// An icon, a large value and a small label on a raised rounded card, coloured by `tone`
// ("neutral", "brand", "energy", "danger"); lifts under the pointer. Read as "label: value".
HoverLift {
    id: tile

    property string label
    property string value
    property string icon: "circle"
    // A line under the label saying what the value is about; none when empty.
    property string detail: ""
    property string tone: "neutral"
    readonly property var toneColor: Metrics.statToneColor(tone)
    readonly property color toneValue: Theme[toneColor.group][toneColor.name]

    liftScale: 1.015
    lift: 5
    tint: "black"
    Layout.fillWidth: true

    Accessible.role: Accessible.StaticText
    Accessible.name: Metrics.metricTileAccessibilityLabel(label, value)

    Item {
        anchors.fill: parent
        implicitWidth: column.implicitWidth + 32
        implicitHeight: column.implicitHeight + 32

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 16
            fillColor: Theme.surface.panelRaised
            strokeColor: Theme.surface.hairline
            strokeWidth: 1
        }
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            SymbolIcon {
                name: tile.icon
                pointSize: 15
                weight: Font.Medium
                color: tile.toneValue
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: tile.value
                textFormat: Text.PlainText
                font: Theme.typo.mosaicMetric
                color: tile.toneValue
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.typo.mosaicMetric.pointSize * 0.6
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: tile.label
                textFormat: Text.PlainText
                font.family: Theme.typo.eyebrow.family
                font.pointSize: Theme.typo.eyebrow.pointSize
                font.weight: Theme.typo.eyebrow.weight
                font.letterSpacing: 0.8
                color: Theme.ink.tertiary
                // A tile stretched to its row's height keeps its texts at the top: the last text
                // takes the extra room below itself.
                Layout.fillHeight: tile.detail.length === 0
                verticalAlignment: Text.AlignTop
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                visible: tile.detail.length > 0
                text: tile.detail
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                wrapMode: Text.Wrap
                Layout.fillHeight: true
                verticalAlignment: Text.AlignTop
                Accessible.ignored: true
            }
        }
    }
}
