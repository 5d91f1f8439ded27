import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The tour's hero column, the same on every step: the hero gradient, the aura (absent under Reduce
// Transparency), the brand row, a two-line title, the edition's subtitle, the emblem (rings, a core
// tile with the edition's glyph and three still tiles around it) and the three badges. The
// flexible spaces shrink to their minimums on a short window and what is still too tall is
// clipped; the column never scrolls. One spoken element; the emblem and the aura are silent.
Item {
    id: column

    // The presentation's `column`: {wordmark, tagline, title, subtitle, glyph, orbitingSymbols,
    // badges: [{icon, title}], accessibilityLabel}.
    property var content: ({})

    objectName: "onboardingVisualColumn"
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: content.accessibilityLabel ?? ""

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 0
        fills: [{ type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
                  stops: [[0, Theme.heroGradient[0]], [0.5, Theme.heroGradient[1]], [1, Theme.heroGradient[2]]] }]
    }
    AmbientAura {
        objectName: "onboardingAura"
        visible: !Theme.reduceTransparency
        colors: [Theme.palette.auroraViolet, Theme.palette.auroraMint, Theme.palette.auroraSky]
        intensity: 0.9
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 0

        RowLayout {
            spacing: 10
            BrandMarkTile {
                size: 32
            }
            ColumnLayout {
                spacing: 0
                Text {
                    text: column.content.wordmark ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.wordmark
                    color: "white"
                }
                Text {
                    text: column.content.tagline ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Qt.rgba(1, 1, 1, 0.62)
                }
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }
        Text {
            objectName: "onboardingColumnTitle"
            Layout.fillWidth: true
            text: column.content.title ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.hero
            color: "white"
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontMetrics.lineSpacing) + 3
            wrapMode: Text.WordWrap
            FontMetrics { id: fontMetrics; font: Theme.typo.hero }
        }
        Text {
            objectName: "onboardingColumnSubtitle"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: column.content.subtitle ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.body
            color: Qt.rgba(1, 1, 1, 0.72)
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(bodyMetrics.lineSpacing) + 2
            wrapMode: Text.WordWrap
            FontMetrics { id: bodyMetrics; font: Theme.typo.body }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        // The emblem: 300 high, as wide as the column; drawn around its centre.
        Item {
            objectName: "onboardingEmblem"
            Layout.fillWidth: true
            Layout.preferredHeight: 300
            Layout.minimumHeight: 300
            Accessible.ignored: true

            ContinuousShape {
                anchors.centerIn: parent
                width: 260; height: 260
                shape: ContinuousShape.Ellipse
                strokeColor: Qt.rgba(1, 1, 1, 0.08)
                strokeWidth: 1
            }
            ContinuousShape {
                anchors.centerIn: parent
                width: 340; height: 340
                shape: ContinuousShape.Ellipse
                strokeColor: Qt.rgba(1, 1, 1, 0.05)
                strokeWidth: 1
            }
            ContinuousShape {
                anchors.centerIn: parent
                width: 150; height: 150
                cornerRadius: 30
                fills: [{ type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 1),
                          stops: [[0, Qt.rgba(1, 1, 1, 0.16)], [1, Qt.rgba(1, 1, 1, 0.04)]] }]
                strokeColor: Qt.rgba(1, 1, 1, 0.18)
                strokeWidth: 1
            }
            SymbolIcon {
                objectName: "onboardingEmblemGlyph"
                anchors.centerIn: parent
                name: column.content.glyph ?? "sparkles"
                pointSize: 54
                weight: Font.Light
                color: Qt.rgba(1, 1, 1, 0.92)
            }
            Repeater {
                // Offsets from the centre, x to the right and y downwards.
                model: [Qt.point(-150, -98), Qt.point(156, -60), Qt.point(98, 142)]
                delegate: Item {
                    id: orbiting
                    required property var modelData
                    required property int index
                    x: parent.width / 2 + modelData.x - 23
                    y: parent.height / 2 + modelData.y - 23
                    width: 46
                    height: 46
                    ContinuousShape {
                        anchors.fill: parent
                        cornerRadius: 12
                        fillColor: Qt.rgba(1, 1, 1, 0.10)
                        strokeColor: Qt.rgba(1, 1, 1, 0.14)
                        strokeWidth: 1
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: (column.content.orbitingSymbols ?? [])[orbiting.index] ?? "circle"
                        pointSize: 16
                        color: Qt.rgba(1, 1, 1, 0.82)
                    }
                }
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        RowLayout {
            spacing: 8
            Repeater {
                model: column.content.badges ?? []
                delegate: EditionTag {
                    required property var modelData
                    title: modelData.title
                    icon: modelData.icon
                }
            }
        }
    }
}
