import QtQuick
import Corvane.UI

// The health orb of the dashboard's hero: a brand glow, a thin ring and a faint disc behind a ring
// gauge whose centre holds the numeral, its caption and a status word. Every value comes from the
// presenter (`orb` of the dashboard): the fill is already kept within 0...1. Sits on the hero's dark
// gradient, so its fixed colours are white; decorative (the hero card speaks for it).
Item {
    id: orb

    property real fill: 0
    property bool fillFollows: false
    property bool numeralAnimated: false
    property int score: 0
    property string numeralText: "\u2013"
    property string caption
    property string statusWord
    property bool statusPaused: false

    implicitWidth: 176
    implicitHeight: 176
    Accessible.ignored: true

    // Glow: brand at 0.34 in the middle fading out by 110 points. The 12-point blur over it is
    // folded into the gradient's tail (an eased last stop): a 25-sample Gaussian blur layer made
    // Qt5Compat's blur print shader warnings ("Cannot find member data") in the render test.
    ContinuousShape {
        anchors.centerIn: parent
        width: 2 * 110
        height: 2 * 110
        shape: ContinuousShape.Ellipse
        fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 10, endRadius: 110,
                  stops: [[0, Theme.withOpacity(Theme.palette.brand, 0.34)],
                          [0.7, Theme.withOpacity(Theme.palette.brand, 0.1)],
                          [1, Theme.withOpacity(Theme.palette.brand, 0)]] }]
    }
    // Thin ring and inner disc.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 26
        radius: width / 2
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 30
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.035)
    }

    RingGauge {
        objectName: "orbGauge"
        anchors.fill: parent
        anchors.margins: 8
        lineWidth: 12
        tint: Theme.palette.brand
        trackOpacity: 0.12
        progress: orb.fill
        follows: orb.fillFollows

        Column {
            width: orb.width - 2 * 8 - 2 * 24
            spacing: 2

            AnimatedNumberText {
                objectName: "orbNumeral"
                visible: orb.numeralAnimated
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: orb.score
                formatter: function (number) { return Math.floor(number).toString() }
                font: Theme.typo.score
                color: "white"
            }
            Text {
                objectName: "orbNumeralText"
                visible: !orb.numeralAnimated
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: orb.numeralText
                textFormat: Text.PlainText
                font: Theme.typo.score
                color: "white"
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.typo.score.pointSize * 0.6
            }
            Text {
                objectName: "orbCaption"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: orb.caption
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Qt.rgba(1, 1, 1, 0.62)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "orbStatus"
                visible: orb.statusWord.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: orb.statusWord
                textFormat: Text.PlainText
                font.family: orb.statusPaused ? Theme.typo.eyebrow.family : Theme.typo.labelStrong.family
                font.pointSize: orb.statusPaused ? Theme.typo.eyebrow.pointSize : Theme.typo.labelStrong.pointSize
                font.weight: orb.statusPaused ? Theme.typo.eyebrow.weight : Theme.typo.labelStrong.weight
                font.letterSpacing: orb.statusPaused ? 1 : 0
                color: orb.statusPaused ? Theme.hero.amber : Theme.hero.mint
            }
        }
    }
}
