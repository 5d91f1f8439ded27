import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One labelled figure: caption, the figure in the tone's colour (one line, shrinking to 70 % before
// it is cut) and an optional detail of up to two lines. Read as one element.
ColumnLayout {
    id: root

    property string label
    property string value
    property var detail: undefined
    property string tone: "neutral"
    readonly property bool hasDetail: detail !== undefined && detail !== null
    readonly property var toneColor: Metrics.statToneColor(tone)
    readonly property string accessibleValue: Metrics.statAccessibleValue(value, detail)

    spacing: 2
    Layout.fillWidth: true

    Accessible.role: Accessible.StaticText
    Accessible.name: label
    Accessible.description: accessibleValue

    Text {
        Layout.fillWidth: true
        text: root.label
        textFormat: Text.PlainText
        font: Theme.typo.eyebrow
        color: Theme.ink.tertiary
        Accessible.ignored: true
    }
    Text {
        objectName: "statValue"
        Layout.fillWidth: true
        text: root.value
        textFormat: Text.PlainText
        font: Theme.typo.monoMetric
        color: Theme[root.toneColor.group][root.toneColor.name]
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: Theme.typo.monoMetric.pointSize * 0.7
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    Text {
        Layout.fillWidth: true
        visible: root.hasDetail
        text: root.hasDetail ? root.detail : ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.secondary
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
