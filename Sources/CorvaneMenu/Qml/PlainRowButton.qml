import QtQuick
import QtQuick.Templates as T

// A row that acts as a button without looking like one: its content dims to 0.75 while pressed.
T.AbstractButton {
    id: control

    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: down ? 0.75 : 1
}
