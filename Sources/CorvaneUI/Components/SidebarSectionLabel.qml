import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The caption above a group of sidebar rows.
Text {
    property string title

    text: title
    textFormat: Text.PlainText
    font: Theme.typo.eyebrow
    color: Theme.ink.quaternary
    leftPadding: 12
    rightPadding: 12
    topPadding: 16
    bottomPadding: 2
    // A layout short of room may take up to eight points of the space above the caption
    // (`leastHeight`); the caption keeps to the foot of what it gets, just above its group.
    readonly property real leastHeight: implicitHeight - 8
    verticalAlignment: Text.AlignBottom
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumHeight: leastHeight
    Layout.maximumHeight: implicitHeight
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
