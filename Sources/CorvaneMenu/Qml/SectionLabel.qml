import QtQuick
import Corvane.UI

// A section's eyebrow: the upper-case title and, from one item on, a count badge.
Row {
    id: root

    // {text, hasBadge, badge, accessibilityLabel}
    property var label: ({})

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: label.accessibilityLabel ?? ""

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label.text ?? ""
        textFormat: Text.PlainText
        font.family: Theme.typo.eyebrow.family
        font.pointSize: Theme.typo.eyebrow.pointSize
        font.weight: Theme.typo.eyebrow.weight
        font.letterSpacing: 0.6
        color: Theme.ink.quaternary
        Accessible.ignored: true
    }
    Item {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.label.hasBadge ?? false
        implicitWidth: badge.implicitWidth + 10
        implicitHeight: badge.implicitHeight + 2
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: height / 2
            fillColor: Theme.surface.control
        }
        Text {
            id: badge
            anchors.centerIn: parent
            text: root.label.badge ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.eyebrow
            color: Theme.ink.quaternary
            Accessible.ignored: true
        }
    }
}
