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
    Layout.fillWidth: true
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
