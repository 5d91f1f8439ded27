import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The ready step: setup, scope and edition figures, the scan card (depth, a way to Settings, the
// modules the first scan runs, the local note) and the first-scan tips.
ColumnLayout {
    id: step

    // The presentation's `ready`.
    property var content: ({})
    // The tour's model (editInSettings).
    property var flow: null

    objectName: "onboardingReadyStep"
    spacing: 16

    MetricMosaicStrip {
        objectName: "onboardingMetrics"
        // Accents stay theme tokens, so a change of appearance does not remake the cells.
        items: step.content.metrics ?? []
    }

    MosaicCard {
        objectName: "onboardingScanCard"
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 32
        accent: Theme.palette.brand
        cornerRadius: 16
        interactive: false

        ColumnLayout {
            id: card
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                GradientGlyph {
                    symbol: step.content.depthSymbol ?? "gear"
                    accent: Theme.palette.brand
                    size: 40
                }
                Text {
                    objectName: "onboardingDepth"
                    Layout.fillWidth: true
                    text: step.content.depthTitle ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.name: text
                    Accessible.description: step.content.depthHint ?? ""
                }
                QuietButton {
                    objectName: "onboardingEditInSettings"
                    Layout.leftMargin: 12
                    text: step.content.editSettings ? step.content.editSettings.title : ""
                    Accessible.name: step.content.editSettings ? step.content.editSettings.accessibilityLabel : ""
                    Accessible.description: step.content.editSettings ? step.content.editSettings.accessibilityHint : ""
                    onClicked: if (step.flow) step.flow.editInSettings()
                }
            }
            Text {
                text: step.content.modulesHeading ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.tertiary
            }
            // Adaptive columns: each at least 190 wide, 8 apart, as many as fit.
            GridLayout {
                id: grid
                objectName: "onboardingModuleGrid"
                Layout.fillWidth: true
                columns: Math.max(1, Math.floor((card.width + 8) / (190 + 8)))
                rowSpacing: 8
                columnSpacing: 8
                Repeater {
                    model: step.content.modules ?? []
                    delegate: Item {
                        id: moduleTile
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 0
                        implicitHeight: tile.implicitHeight + 12
                        ContinuousShape {
                            anchors.fill: parent
                            cornerRadius: 8
                            fillColor: Theme.surface.control
                        }
                        RowLayout {
                            id: tile
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            anchors.topMargin: 6
                            anchors.bottomMargin: 6
                            spacing: 8
                            ModuleIconTile {
                                module: moduleTile.modelData.module
                                size: 24
                            }
                            Text {
                                Layout.fillWidth: true
                                text: moduleTile.modelData.title
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.ink.primary
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                SymbolIcon {
                    name: step.content.localNoteSymbol ?? "lock.fill"
                    pointSize: 10
                    weight: Font.Medium
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: step.content.localNote ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    // The tips.
    Item {
        Layout.fillWidth: true
        implicitHeight: tips.implicitHeight + 24
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 8
            fillColor: Theme.surface.control
        }
        ColumnLayout {
            id: tips
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Text {
                text: step.content.tipsHeading ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.tertiary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: step.content.tips ?? []
                    delegate: OnboardingRoadmapItem {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        icon: modelData.icon
                        title: modelData.title
                        detail: modelData.detail
                    }
                }
            }
        }
    }
}
