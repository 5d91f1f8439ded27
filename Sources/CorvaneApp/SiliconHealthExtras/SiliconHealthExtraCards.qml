import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The read-only battery and disk health block: a header with the "Read-only" pill and Refresh,
// then two loading placeholders while nothing is read or a read runs, else the battery card and
// the disk card side by side. Every text, tone and colour comes from the model's presentation;
// the block asks for a first read when it is shown while nothing was read yet.
ColumnLayout {
    id: block
    objectName: "siliconHealthExtraCards"

    // A SiliconHealthExtrasModel (or a stand-in with `presentation` and `refresh()` in tests).
    property var model: null
    readonly property var presentation: model ? model.presentation : ({})
    readonly property var battery: presentation.battery ?? ({})
    readonly property var disk: presentation.disk ?? ({})

    Layout.fillWidth: true
    spacing: 12
    Accessible.role: Accessible.Grouping
    Accessible.name: presentation.accessibilityLabel ?? ""

    Component.onCompleted: if (model && presentation.wantsRefresh) model.refresh()

    function tokenColor(token) {
        return token && token.group ? Theme[token.group][token.name] : Theme.ink.primary
    }

    component CardText: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
        wrapMode: Text.Wrap
        visible: text.length > 0
        Accessible.ignored: true
    }

    component CardTitle: RowLayout {
        property string symbol
        property color accent
        property string title
        property var pill: ({})
        Layout.fillWidth: true
        spacing: 8
        GradientGlyph { symbol: parent.symbol; accent: parent.accent; size: 28 }
        Text {
            objectName: "cardTitleText"
            text: parent.title
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
            Accessible.ignored: true
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        // The pill shows or hides inside a holder that the row always lays out: a row item whose
        // visibility changes while the cards are hidden behind the loading row is never placed
        // when they come in, and sits over the title at the row's origin.
        Item {
            id: pillHolder
            readonly property var pill: parent.pill
            // From the pill's text, not its visibility: that reads false while the cards are
            // hidden, and the row would keep no room for the pill once they show.
            Layout.preferredWidth: (pill.text ?? "").length > 0 ? titlePill.implicitWidth : 0
            Layout.preferredHeight: titlePill.implicitHeight
            Pill {
                id: titlePill
                objectName: "cardTitlePill"
                anchors.verticalCenter: parent.verticalCenter
                visible: (pillHolder.pill.text ?? "").length > 0
                text: pillHolder.pill.text ?? ""
                tone: pillHolder.pill.tone ?? "neutral"
                Accessible.ignored: true
            }
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font: Theme.typo.eyebrow
        color: Theme.ink.tertiary
        Accessible.ignored: true
    }

    EyebrowHeader {
        eyebrow: block.presentation.eyebrow ?? ""
        title: block.presentation.title ?? ""
        trailing: Component {
            RowLayout {
                spacing: 8
                Pill { text: block.presentation.readOnlyPill ?? ""; tone: "neutral" }
                GhostButton {
                    objectName: "refreshButton"
                    text: block.presentation.refreshText ?? ""
                    enabled: block.presentation.refreshEnabled ?? false
                    Accessible.name: block.presentation.refreshAccessibilityLabel ?? ""
                    Accessible.description: block.presentation.refreshAccessibilityHint ?? ""
                    contentItem: Row {
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: block.presentation.refreshSymbol ?? "arrow.clockwise"
                            pointSize: 12
                            color: Theme.ink.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: block.presentation.refreshText ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.control
                            color: Theme.ink.primary
                        }
                    }
                    onClicked: if (block.model) block.model.refresh()
                }
            }
        }
    }

    // Loading row: two placeholders, read as one element.
    RowLayout {
        objectName: "loadingRow"
        Layout.fillWidth: true
        visible: !(block.presentation.showsCards ?? false)
        spacing: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: block.presentation.loadingAccessibilityLabel ?? ""

        Repeater {
            model: 2
            delegate: Panel {
                padded: false
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                implicitHeight: Math.max(190, placeholder.implicitHeight + 32)

                ColumnLayout {
                    id: placeholder
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        BusyIndicator { running: block.visible; size: 16 }
                        Text {
                            text: block.presentation.loadingTitle ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.body
                            color: Theme.ink.secondary
                            Accessible.ignored: true
                        }
                    }
                    CardText { text: block.presentation.loadingDetail ?? "" }
                }
            }
        }
    }

    // Card row.
    RowLayout {
        objectName: "cardRow"
        Layout.fillWidth: true
        visible: block.presentation.showsCards ?? false
        spacing: 12

        MosaicCard {
            objectName: "batteryCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            implicitHeight: Math.max(210, batteryBody.implicitHeight + 32)
            accent: Theme.palette.mint
            cornerRadius: 16
            interactive: false
            Accessible.role: Accessible.StaticText
            Accessible.name: block.battery.accessibilityLabel ?? ""
            Accessible.description: block.battery.accessibilityValue ?? ""

            ColumnLayout {
                id: batteryBody
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                CardTitle {
                    symbol: "battery.100percent"
                    accent: Theme.palette.mint
                    title: block.battery.title ?? ""
                    pill: block.battery.present ? (block.battery.conditionPill ?? ({})) : ({})
                }

                // Metrics row.
                RowLayout {
                    visible: block.battery.present ?? false
                    Layout.fillWidth: true
                    spacing: 20
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Caption { text: block.battery.capacityCaption ?? "" }
                        Text {
                            objectName: "capacityValue"
                            text: block.battery.capacityValue ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.metricLarge
                            color: block.tokenColor(block.battery.capacityColor)
                            Accessible.ignored: true
                        }
                        CardText { Layout.fillWidth: false; text: block.battery.capacityDetail ?? "" }
                    }
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Caption { text: block.battery.temperatureCaption ?? "" }
                        Text {
                            text: block.battery.temperatureValue ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.metric
                            color: Theme.ink.primary
                            Accessible.ignored: true
                        }
                        CardText { Layout.fillWidth: false; text: block.battery.chargeLine ?? "" }
                    }
                    Item { Layout.fillWidth: true }
                }

                // Cycles.
                ColumnLayout {
                    visible: block.battery.present ?? false
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            text: block.battery.cyclesText ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.bodyStrong
                            color: Theme.ink.primary
                            Accessible.ignored: true
                        }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                        CardText { Layout.fillWidth: false; text: block.battery.cycleLifeText ?? "" }
                    }
                    BrandProgressBar {
                        visible: (block.battery.cycleLifeText ?? "").length > 0
                        value: block.battery.cycleBarValue ?? 0
                        barWidth: 200
                    }
                    CardText { text: block.battery.cycleNote ?? "" }
                }

                // Recommendations.
                CardText {
                    text: block.battery.present ? (block.battery.firstRecommendation ?? "") : ""
                    color: Theme.ink.secondary
                }
                CardText {
                    text: block.battery.present ? (block.battery.otherRecommendations ?? "") : ""
                }

                // No battery.
                ColumnLayout {
                    visible: !(block.battery.present ?? false)
                    Layout.fillWidth: true
                    spacing: 8
                    SymbolIcon { name: "powerplug"; pointSize: 24; color: Theme.ink.tertiary }
                    Text {
                        text: block.battery.noBatteryTitle ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.title
                        color: Theme.ink.primary
                        Accessible.ignored: true
                    }
                    CardText { text: block.battery.noBatteryDetail ?? ""; color: Theme.ink.secondary }
                }
            }
        }

        MosaicCard {
            objectName: "diskCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            implicitHeight: Math.max(210, diskBody.implicitHeight + 32)
            accent: Theme.palette.blue
            cornerRadius: 16
            interactive: false
            Accessible.role: Accessible.StaticText
            Accessible.name: block.disk.accessibilityLabel ?? ""
            Accessible.description: block.disk.accessibilityValue ?? ""

            ColumnLayout {
                id: diskBody
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                CardTitle {
                    symbol: "internaldrive"
                    accent: Theme.palette.blue
                    title: block.disk.title ?? ""
                    pill: block.disk.smartPill ?? ({})
                }
                CardText {
                    text: block.disk.hasReport ? "" : (block.disk.missingText ?? "")
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                }

                // S.M.A.R.T.
                ColumnLayout {
                    visible: block.disk.hasReport ?? false
                    Layout.fillWidth: true
                    spacing: 4
                    CardText { text: block.disk.smartText ?? ""; color: block.tokenColor(block.disk.smartColor) }
                    CardText { text: block.disk.smartAdvice ?? ""; color: Theme.ink.secondary }
                }

                // Capacity.
                ColumnLayout {
                    visible: (block.disk.hasReport ?? false) && (block.disk.showsCapacity ?? false)
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            text: block.disk.usedText ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.bodyStrong
                            color: Theme.ink.primary
                            Accessible.ignored: true
                        }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                        CardText { Layout.fillWidth: false; text: block.disk.freeText ?? "" }
                    }
                    Item {
                        id: usageBar
                        objectName: "usageBar"
                        Layout.fillWidth: true
                        implicitHeight: 6
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: block.disk.usageAccessibilityLabel ?? ""
                        Accessible.description: block.disk.usageAccessibilityValue ?? ""
                        ContinuousShape {
                            anchors.fill: parent
                            cornerRadius: 3
                            fillColor: Theme.surface.track
                        }
                        ContinuousShape {
                            objectName: "usageFill"
                            width: Math.max(block.disk.usageMinimumFill ?? 4, (block.disk.usageFraction ?? 0) * usageBar.width)
                            height: parent.height
                            cornerRadius: 3
                            fillColor: Theme.palette[block.disk.usageColor || "blue"]
                        }
                    }
                }

                // Swap echo.
                ColumnLayout {
                    visible: (block.disk.hasReport ?? false) && (block.disk.hasEcho ?? false)
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        spacing: 8
                        Text {
                            text: block.disk.echoTitle ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.labelStrong
                            color: Theme.ink.primary
                            Accessible.ignored: true
                        }
                        Pill {
                            text: block.disk.echoPill ? block.disk.echoPill.text : ""
                            tone: block.disk.echoPill ? block.disk.echoPill.tone : "neutral"
                            Accessible.ignored: true
                        }
                    }
                    CardText {
                        text: block.disk.echoDetail ?? ""
                    }
                    CardText { text: block.disk.echoSummary ?? ""; color: Theme.ink.secondary }
                }
                CardText {
                    text: (block.disk.hasReport ?? false) ? (block.disk.echoHint ?? "") : ""
                }
            }
        }
    }
}
