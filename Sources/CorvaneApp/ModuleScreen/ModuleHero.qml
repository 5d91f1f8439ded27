import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The dark, accent-tinted hero of a module's care surface: the module's ring and tile, its title and
// headline, and four statistics (Findings, Safe, Review, Blocked). `hero` is the presenter's map.
Item {
    id: root

    property var hero: ({})
    property string module: "clean"
    readonly property var style: Theme.modules[module] ?? Theme.modules.fallback
    // In a narrow window (a 1366-point screen) the four figures stand in two rows of two.
    readonly property bool narrow: width < 1100

    implicitHeight: Math.max(154, heroRow.implicitHeight) + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: hero.accessibilityLabel ?? ""
    Accessible.description: hero.accessibilityValue ?? ""

    // The hero is dark in both appearances: its figures take the hero palette.
    function toneColor(tone) {
        switch (tone) {
        case "brand": return Theme.hero.mint
        case "energy": return Theme.hero.amber
        case "danger": return Theme.hero.coral
        default: return "white"
        }
    }

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 20
        fillColor: Theme.heroGradient[1]
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: ShadowEffect {
            color: Theme.withOpacity(root.style.accent, 0.16)
            shadowRadius: 18
            verticalOffset: 8
        }
    }
    Item {
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
        layer.effect: ClipMask { cornerRadius: 20 }
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 20
            fills: [{ type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
                      stops: [[0, Theme.heroGradient[0]], [0.5, Theme.heroGradient[1]], [1, Theme.heroGradient[2]]] }]
        }
        AmbientAura {
            anchors.fill: parent
            colors: [root.style.accent, Theme.palette.violet]
            intensity: 0.55
        }
    }
    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 20
        fillColor: "transparent"
        strokeColor: Qt.rgba(1, 1, 1, 0.13)
        strokeWidth: 1
        Accessible.ignored: true
    }

    RowLayout {
        id: heroRow
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 20

        // The ring: two faint outlines, an accent glow and the module's tile.
        Item {
            Layout.preferredWidth: 154
            Layout.preferredHeight: 154
            Accessible.ignored: true
            ContinuousShape {
                anchors.centerIn: parent
                width: 156
                height: 156
                shape: ContinuousShape.Ellipse
                fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 4, endRadius: 82,
                          stops: [[0, Theme.withOpacity(root.style.accent, 0.45)], [1, Theme.withOpacity(root.style.accent, 0)]] }]
            }
            Rectangle {
                anchors.centerIn: parent
                width: 118; height: 118; radius: 59
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.08)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 148; height: 148; radius: 74
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.05)
            }
            ModuleIconTile {
                anchors.centerIn: parent
                module: root.module
                size: 74
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 200
            spacing: 6
            Text {
                text: root.hero.eyebrow ?? ""
                textFormat: Text.PlainText
                font.family: Theme.typo.eyebrow.family
                font.pointSize: Theme.typo.eyebrow.pointSize
                font.weight: Theme.typo.eyebrow.weight
                font.letterSpacing: 1.2
                color: Qt.rgba(1, 1, 1, 0.58)
            }
            // The headline is a whole sentence (on Cloud it holds the promise to keep the originals):
            // it wraps in a box of two lines (three in a narrow window, where the figures take more
            // of the row and the ring leaves room for a third), and where those lines at full size
            // are not enough it is set smaller rather than cut. The box's height is fixed: a layout
            // does not follow a height that depends on the width it is itself handing out, and kept
            // a stale one.
            Text {
                objectName: "moduleHeroHeadline"
                readonly property int lines: root.narrow ? 3 : 2
                Layout.fillWidth: true
                Layout.preferredHeight: Math.ceil(lines * headlineMetrics.lineSpacing)
                text: root.hero.headline ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.metricLarge
                color: "white"
                // No line count or elision: with either, the fit takes the shortened text as
                // fitting and never sets the headline smaller.
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignTop
                fontSizeMode: Text.Fit
                minimumPointSize: Theme.typo.metricLarge.pointSize * 0.5
                FontMetrics {
                    id: headlineMetrics
                    font: Theme.typo.metricLarge
                }
            }
        }
        TileGrid {
            id: heroStats
            Layout.maximumWidth: root.narrow ? 300 : 430
            Layout.preferredWidth: root.narrow ? 300 : 430
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            spacing: 16
            fixedColumns: Math.max(1, root.narrow ? Math.min(2, count) : count)
            model: root.hero.stats ?? []
            delegate: ColumnLayout {
                id: stat
                required property var modelData
                objectName: "heroStat_" + modelData.title
                width: heroStats.tileWidth
                spacing: 3
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title
                Accessible.description: modelData.accessibilityValue
                Text {
                    text: stat.modelData.title
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Qt.rgba(1, 1, 1, 0.52)
                    Accessible.ignored: true
                }
                Text {
                    objectName: "heroStatValue"
                    visible: !stat.modelData.counted
                    Layout.fillWidth: true
                    text: stat.modelData.valueText
                    textFormat: Text.PlainText
                    font: Theme.typo.metric
                    color: root.toneColor(stat.modelData.tone)
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Theme.typo.metric.pointSize * 0.7
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                AnimatedNumberText {
                    objectName: "heroStatCount"
                    visible: stat.modelData.counted
                    Layout.fillWidth: true
                    value: stat.modelData.count
                    duration: Theme.reduceMotion ? 0 : 0.7
                    formatter: function (number) { return Math.trunc(number).toString() }
                    font: Theme.typo.metric
                    color: root.toneColor(stat.modelData.tone)
                }
                // A sentence such as "Scan this module" keeps the label's size and wraps to a
                // second line rather than shrinking to fit a narrow column.
                Text {
                    objectName: "heroStatDetail"
                    Layout.fillWidth: true
                    text: stat.modelData.detail
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Qt.rgba(1, 1, 1, 0.66)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
        }
    }
}
