import QtQuick
import Corvane.UI

// A footer command: symbol and title in secondary ink on a capsule that fills while the pointer
// is over it; its tip and spoken label are the title.
PlainRowButton {
    id: control

    property string symbol
    property string title
    // The pointer is over the button (shows the hover fill).
    readonly property bool isHovering: hovered

    hoverEnabled: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    Accessible.role: Accessible.Button
    Accessible.name: title

    contentItem: Row {
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbol
            color: Theme.ink.secondary
            pointSize: 10
            weight: Font.Medium
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            Accessible.ignored: true
        }
    }
    background: ContinuousShape {
        cornerRadius: height / 2
        fillColor: control.isHovering ? Theme.surface.controlHover : "transparent"
    }
    MenuToolTip {
        text: control.title
        visible: control.isHovering
    }
}
