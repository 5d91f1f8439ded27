import QtQuick
import Corvane.UI

// A small label on a soft rounded rectangle, text and fill coloured by its tone
// ("neutral", "brand", "energy", "danger", "soft").
Item {
    id: root

    property string text
    property string tone: "neutral"
    readonly property var colors: Metrics.pillColors(tone)

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 4
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 6
        fillColor: Theme[root.colors.fill.group][root.colors.fill.name]
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: Theme.typo.labelStrong
        color: Theme[root.colors.text.group][root.colors.text.name]
        Accessible.ignored: true
    }
}
