import QtQuick
import Corvane.UI

// A number shown through `formatter` that eases out to a new value over `duration` seconds (at once
// under reduced motion). The first value shows without a transition. Font and colour are the caller's.
Text {
    id: root

    property real value: 0
    property real duration: 0.7
    property var formatter: function (number) { return Math.round(number).toString() }
    property real display: value

    Behavior on display {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: root.duration * 1000; easing.type: Easing.OutCubic }
    }

    text: formatter(display)
    textFormat: Text.PlainText
}
