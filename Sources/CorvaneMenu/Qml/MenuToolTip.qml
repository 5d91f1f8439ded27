import QtQuick
import QtQuick.Templates as T
import Corvane.UI

// The hover tip of the popover's buttons: plain text on the raised surface, below its button.
T.ToolTip {
    id: tip

    delay: 700
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 4 : 0
    padding: 6
    implicitWidth: Math.min(260, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.primary
        wrapMode: Text.Wrap
    }
    background: ContinuousShape {
        cornerRadius: 6
        fillColor: Theme.surface.panelRaised
        strokeColor: Theme.surface.hairline
        strokeWidth: 1
    }
}
