import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Tokens, brand mark, panels, hairline, progress bars, glyphs, symbols and text styles.
Rectangle {
    id: root
    width: 1180
    height: column.implicitHeight + 48
    color: Theme.surface.canvas

    component Caption: Text {
        font: Theme.typo.eyebrow
        color: Theme.ink.tertiary
    }

    component Swatch: Column {
        property string group
        property string name
        spacing: 4
        Rectangle {
            width: 64; height: 40; radius: 8
            color: Theme.surface.panel
            border.color: Theme.surface.hairline
            Rectangle { anchors.fill: parent; anchors.margins: 4; radius: 5; color: Theme[group][name] }
        }
        Text { text: name; font: Theme.typo.eyebrow; color: Theme.ink.secondary; width: 64; elide: Text.ElideRight }
    }

    ColumnLayout {
        id: column
        x: 24; y: 24
        width: root.width - 48
        spacing: 20

        Caption { text: "BRAND" }
        RowLayout {
            spacing: 20
            BrandMarkTile { size: 28 }
            BrandMarkTile { objectName: "brandTile40"; size: 40 }
            BrandMarkTile { size: 64 }
            BrandBolt { objectName: "bolt"; Layout.preferredWidth: 70; Layout.preferredHeight: 100 }
            Text { text: "Corvane"; font: Theme.typo.wordmark; color: Theme.ink.primary }
        }

        Caption { text: "PANELS, HAIRLINE AND PROGRESS" }
        RowLayout {
            spacing: 20
            Panel {
                objectName: "panelPadded"
                padded: true
                Layout.preferredWidth: 300
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    Text { text: "Reclaimable space"; font: Theme.typo.section; color: Theme.ink.primary }
                    Text { text: "Caches, logs and developer artefacts"; font: Theme.typo.body; color: Theme.ink.secondary }
                    Hairline {}
                    RowLayout {
                        spacing: 10
                        BrandProgressBar { objectName: "progress50"; value: 50 }
                        Text { text: "50%"; font: Theme.typo.label; color: Theme.ink.tertiary }
                    }
                }
            }
            Panel {
                objectName: "panelFlush"
                padded: false
                Layout.preferredWidth: 240
                Rectangle { implicitWidth: 240; implicitHeight: 64; color: Theme.palette.brandSoft
                    Text { anchors.centerIn: parent; text: "Unpadded content"; font: Theme.typo.label; color: Theme.palette.brand }
                }
            }
            ColumnLayout {
                spacing: 10
                BrandProgressBar { objectName: "progress0"; value: 0 }
                BrandProgressBar { objectName: "progressHalf"; value: 0.5 }
                BrandProgressBar { value: 25 }
                BrandProgressBar { value: 100 }
                BrandProgressBar { objectName: "progress150"; value: 150 }
                BrandProgressBar { objectName: "progressWide"; value: 62; barWidth: 200 }
            }
        }

        Caption { text: "GRADIENT GLYPHS AND SYMBOLS" }
        RowLayout {
            spacing: 18
            GradientGlyph { objectName: "glyph10"; size: 10; symbol: "sparkles"; accent: Theme.palette.brand }
            GradientGlyph { size: 20; symbol: "shield"; accent: Theme.palette.purple }
            GradientGlyph { size: 28; symbol: "chart.pie"; accent: Theme.palette.sky }
            GradientGlyph { objectName: "glyph38"; size: 38; symbol: "bolt.circle"; accent: Theme.palette.energy }
            GradientGlyph { size: 48; symbol: "cpu"; accent: Theme.palette.pink }
            Repeater {
                model: ["dashboard", "vellScan", "clean", "guardModule", "tune", "apps", "files", "storageMap",
                        "cloud", "localAI", "siliconHealth", "monitor", "shredder", "tools", "activity", "settings"]
                SymbolIcon {
                    name: Theme.modules[modelData].sidebarIcon
                    pointSize: 15
                    weight: Font.Medium
                    color: Theme.modules[modelData].accent
                }
            }
            SymbolIcon { objectName: "unknownSymbol"; name: "no.such.symbol"; pointSize: 15; color: Theme.ink.tertiary }
        }

        Caption { text: "PALETTE" }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: ["brand", "brandMid", "brandDeep", "brandSoft", "accent", "success", "warning", "danger",
                        "energy", "energySoft", "dangerSoft", "purple", "violet", "pink", "blue", "sky", "mint",
                        "coral", "amber", "auroraViolet", "auroraMint", "auroraSky", "auroraPeach", "focusRing"]
                Swatch { group: "palette"; name: modelData }
            }
        }
        Caption { text: "SURFACE AND INK" }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: ["canvas", "sidebar", "panel", "panelRaised", "inset", "hairline", "hairlineStrong",
                        "control", "controlHover", "track", "sheen", "cardHighlight"]
                Swatch { group: "surface"; name: modelData }
            }
            Repeater {
                model: ["primary", "secondary", "tertiary", "quaternary", "onBrand"]
                Swatch { group: "ink"; name: modelData }
            }
        }

        Caption { text: "TEXT STYLES" }
        Flow {
            Layout.fillWidth: true
            spacing: 18
            Repeater {
                model: ["eyebrow", "label", "labelStrong", "body", "bodyStrong", "control", "title", "wordmark",
                        "section", "headline", "metric", "metricLarge", "display", "hero", "score", "mosaicMetric",
                        "mono", "monoStrong", "monoMetric", "monoHero"]
                Text {
                    objectName: "style_" + modelData
                    text: modelData + " 1,024"
                    font: Theme.typo[modelData]
                    color: Theme.ink.primary
                }
            }
        }
    }
}
