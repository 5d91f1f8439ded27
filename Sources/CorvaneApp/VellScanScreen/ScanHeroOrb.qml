import QtQuick
import Corvane.UI

// The VellScan hero's progress orb: a mint glow, the track and progress ring, an inner ring and
// disc, and in the middle the headline (the percentage, the bolt before a scan, or the findings
// count after one), its caption and, while paused, "PAUSED". `orb` is the presenter's orb; the ring
// fraction is already clamped. Decorative: the hero card speaks for it. The ring moves at once
// under reduced motion (the gauge's own rule).
Item {
    id: orbItem

    property var orb: ({})

    implicitWidth: 196
    implicitHeight: 196
    Accessible.ignored: true

    ContinuousShape {
        anchors.centerIn: parent
        width: 240
        height: 240
        shape: ContinuousShape.Ellipse
        fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 8, endRadius: 120,
                  stops: [[0, Theme.withOpacity(Theme.palette.mint, 0.32)],
                          [0.7, Theme.withOpacity(Theme.palette.mint, 0.08)],
                          [1, Theme.withOpacity(Theme.palette.mint, 0)]] }]
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 24
        radius: width / 2
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 28
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.035)
    }

    RingGauge {
        objectName: "scanOrbRing"
        anchors.fill: parent
        anchors.margins: 7
        lineWidth: 11
        tint: Theme.palette.mint
        trackOpacity: 0.08
        progress: orbItem.orb.ringFraction ?? 0.08
        follows: orbItem.orb.ringFollows ?? false

        Column {
            width: orbItem.width - 2 * 28
            spacing: 2

            SymbolIcon {
                visible: orbItem.orb.headlineSymbol ?? false
                anchors.horizontalCenter: parent.horizontalCenter
                name: "bolt.fill"
                color: "white"
                pointSize: 40
                weight: Font.Medium
            }
            Item {
                visible: orbItem.orb.headlineSymbol ?? false
                width: 1
                height: 4
            }
            Text {
                objectName: "scanOrbHeadline"
                visible: !(orbItem.orb.headlineSymbol ?? false)
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: orbItem.orb.headlineText ?? ""
                textFormat: Text.PlainText
                font.family: Theme.typo.score.family
                font.pointSize: 46
                font.weight: Font.Normal
                color: "white"
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: 46 * 0.6
            }
            Text {
                objectName: "scanOrbCaption"
                visible: text.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: orbItem.orb.caption ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Qt.rgba(1, 1, 1, 0.62)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "scanOrbPaused"
                visible: orbItem.orb.pausedBadge ?? false
                width: parent.width
                topPadding: 3
                horizontalAlignment: Text.AlignHCenter
                text: "PAUSED"
                textFormat: Text.PlainText
                font.family: Theme.typo.eyebrow.family
                font.pointSize: Theme.typo.eyebrow.pointSize
                font.weight: Theme.typo.eyebrow.weight
                font.letterSpacing: 1
                color: Theme.hero.amber
            }
        }
    }
}
