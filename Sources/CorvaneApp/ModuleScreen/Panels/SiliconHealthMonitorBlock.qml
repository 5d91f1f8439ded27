import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The swap-write monitor of the silicon-health screen: the header, the four swap figures (only
// with a swap finding), then the reduction plan and the memory contributors side by side. Every
// text, tone and enabled state comes from the screens' `siliconHealthPanel`; a row's quit
// button hands its finding back by id, and the shell's row alert confirms before anything ends.
ColumnLayout {
    id: block
    objectName: "siliconHealthMonitorBlock"

    // The screens' objects (`Screens`, or a stand-in with `siliconHealthPanel` in tests).
    property var screens: null
    readonly property var panel: screens ? screens.siliconHealthPanel : null
    readonly property var presentation: panel ? panel.presentation : ({})
    readonly property var rows: presentation.rows ?? []

    Layout.fillWidth: true
    spacing: 12

    FontMetrics { id: bodyMetrics; font: Theme.typo.body }

    // Outside text (plan sentences, process names, controls) shows literally.
    component PlainLine: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    EyebrowHeader {
        Layout.fillWidth: true
        eyebrow: block.presentation.eyebrow ?? ""
        title: block.presentation.title ?? ""
    }

    StatStrip {
        objectName: "siliconHealthStats"
        visible: block.presentation.hasSwapCandidate ?? false
        items: block.presentation.stats ?? []
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Panel {
            objectName: "siliconHealthPlan"
            padded: false
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            implicitHeight: Math.max(190, plan.implicitHeight + 32)
            Accessible.role: Accessible.StaticText
            Accessible.name: block.presentation.planAccessibilityLabel ?? ""

            ColumnLayout {
                id: plan
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                RowLayout {
                    spacing: 8
                    SymbolIcon {
                        name: block.presentation.planSymbol ?? "leaf"
                        pointSize: 13
                        color: Theme.palette.brand
                        Accessible.ignored: true
                    }
                    PlainLine {
                        text: block.presentation.planTitle ?? ""
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                        Accessible.ignored: true
                    }
                }
                PlainLine {
                    objectName: "siliconHealthPlanBody"
                    text: block.presentation.planBody ?? ""
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(bodyMetrics.lineSpacing) + 3
                    Accessible.ignored: true
                }
                PlainLine {
                    objectName: "siliconHealthTrendLine"
                    visible: block.presentation.showsTrendLine ?? false
                    text: block.presentation.trendLine ?? ""
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: block.presentation.planLines ?? []
                        delegate: RowLayout {
                            required property string modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: Math.max(0, Math.round(line.baselineOffset - 5))
                                implicitWidth: 5
                                implicitHeight: 5
                                radius: 2.5
                                color: Theme.palette.brand
                            }
                            PlainLine {
                                id: line
                                text: modelData
                                font: Theme.typo.label
                                color: Theme.ink.secondary
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }

        Panel {
            objectName: "siliconHealthContributors"
            padded: false
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            implicitHeight: Math.max(190, contributors.implicitHeight + 32)
            Accessible.role: Accessible.Grouping
            Accessible.name: block.presentation.contributorsAccessibilityLabel ?? ""
            Accessible.description: block.presentation.contributorsAccessibilityValue ?? ""

            ColumnLayout {
                id: contributors
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: block.presentation.contributorsTitle ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                        Accessible.ignored: true
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        objectName: "siliconHealthContributorCount"
                        text: block.presentation.contributorsCount ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        Accessible.ignored: true
                    }
                }
                PlainLine {
                    visible: block.rows.length === 0
                    text: block.presentation.contributorsEmptyText ?? ""
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: block.rows.length > 0
                    spacing: 0
                    Repeater {
                        model: block.rows
                        delegate: ColumnLayout {
                            id: processRow
                            required property var modelData
                            objectName: "siliconHealthRow_" + modelData.candidateID
                            Layout.fillWidth: true
                            spacing: 0
                            Accessible.role: Accessible.Grouping
                            Accessible.name: modelData.accessibilityLabel
                            Accessible.description: modelData.accessibilityValue

                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                Layout.bottomMargin: 8
                                spacing: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 6
                                        Text {
                                            Layout.fillWidth: true
                                            Layout.maximumWidth: implicitWidth
                                            text: processRow.modelData.name
                                            textFormat: Text.PlainText
                                            font: Theme.typo.bodyStrong
                                            color: Theme.ink.primary
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            Accessible.ignored: true
                                        }
                                        Pill {
                                            visible: processRow.modelData.localAIWorkload
                                            text: block.presentation.localAIPill ?? ""
                                            tone: "brand"
                                            Accessible.ignored: true
                                        }
                                        Item { Layout.fillWidth: true }
                                    }
                                    PlainLine {
                                        text: processRow.modelData.control
                                        font: Theme.typo.label
                                        color: Theme.ink.secondary
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                }
                                ColumnLayout {
                                    Layout.alignment: Qt.AlignVCenter
                                    spacing: 4
                                    Text {
                                        Layout.alignment: Qt.AlignRight
                                        text: processRow.modelData.sizeText
                                        textFormat: Text.PlainText
                                        font: Theme.typo.monoStrong
                                        color: Theme.ink.primary
                                        Accessible.ignored: true
                                    }
                                    Text {
                                        Layout.alignment: Qt.AlignRight
                                        text: processRow.modelData.percentText
                                        textFormat: Text.PlainText
                                        font: Theme.typo.mono
                                        color: Theme.ink.tertiary
                                        Accessible.ignored: true
                                    }
                                    GhostButton {
                                        objectName: "siliconHealthQuit_" + processRow.modelData.candidateID
                                        Layout.alignment: Qt.AlignRight
                                        visible: processRow.modelData.hasQuitButton
                                        enabled: processRow.modelData.quitEnabled
                                        symbol: block.presentation.quitSymbol ?? "power"
                                        text: processRow.modelData.quitTitle
                                        Accessible.name: processRow.modelData.quitAccessibilityLabel
                                        Accessible.description: block.presentation.quitAccessibilityHint ?? ""
                                        onClicked: if (block.panel) block.panel.act(processRow.modelData.candidateID)
                                    }
                                }
                            }
                            Hairline {
                                objectName: "siliconHealthHairline"
                                visible: processRow.modelData.showsHairline
                            }
                        }
                    }
                }
            }
        }
    }
}
