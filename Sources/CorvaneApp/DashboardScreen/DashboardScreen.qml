import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// The Ridev Edoz dashboard in the page frame: the health hero beside the metric mosaic,
// recommendations beside the status panel, and the care coverage grid. Every text, count, colour token and enabled state comes
// from `screens.dashboard` (built by the dashboard presenter); this file lays it out and calls
// the view model's operations. Outside data (recommendation titles) is shown as plain text.
ScreenFrame {
    id: screen

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var dashboard: screens && screens.dashboard ? screens.dashboard : ({})
    readonly property var orb: dashboard.orb ?? ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: flickable.contentHeight

    eyebrow: dashboard.eyebrow ?? ""
    title: dashboard.title ?? ""
    summary: dashboard.summary ?? ""

    function openModule(module) {
        if (viewModel) viewModel.selectedModule = module
    }
    function perform(action) {
        if (!viewModel) return
        switch (action) {
        case "pause": viewModel.pauseVellScan(); break
        case "resume": viewModel.resumeVellScan(); break
        case "stop": viewModel.cancelVellScan(); break
        case "reviewResults": viewModel.selectedModule = "vellScan"; break
        case "scanAgain":
        case "runScan": viewModel.runVellScan(); break
        }
    }
    function tokenColor(token) {
        if (!token || !token.group) return Theme.ink.quaternary
        return Theme.withOpacity(Theme[token.group][token.name], token.opacity)
    }
    function accentOf(module) {
        return (Theme.modules[module] ?? Theme.modules.fallback).accent
    }

    component TrailingLabel: Text {
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
    }

    // A button on the hero: the filled brand button or the translucent capsule.
    component HeroButton: T.Button {
        id: heroButton
        property var spec: ({})
        readonly property bool primary: spec.primary ?? true
        readonly property var look: Metrics.buttonLook("primary", "brand")
        readonly property color labelColor: primary ? Theme[look.label.group][look.label.name] : "white"

        objectName: "heroButton_" + (spec.action ?? "")
        text: spec.title ?? ""
        enabled: spec.enabled ?? true
        hoverEnabled: true
        opacity: enabled ? 1 : look.disabledOpacity
        font: Theme.typo.control
        leftPadding: primary ? look.horizontalPadding : 12
        rightPadding: primary ? look.horizontalPadding : 12
        topPadding: primary ? look.verticalPadding : 7
        bottomPadding: primary ? look.verticalPadding : 7
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.name: spec.accessibilityLabel ?? ""
        Accessible.description: spec.accessibilityHint ?? ""

        contentItem: Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: heroButton.spec.symbol ?? "circle"
                color: heroButton.labelColor
                pointSize: 11
                weight: Font.Medium
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: heroButton.text
                textFormat: Text.PlainText
                font: heroButton.font
                color: heroButton.labelColor
                maximumLineCount: 1
            }
        }
        background: ContinuousShape {
            readonly property var fill: heroButton.down ? heroButton.look.pressed : heroButton.look.released
            cornerRadius: heroButton.primary ? heroButton.look.cornerRadius : height / 2
            fillColor: heroButton.primary
                       ? (fill ? Theme.withOpacity(Theme[fill.group][fill.name], fill.opacity) : "transparent")
                       : Qt.rgba(1, 1, 1, 0.12)
            strokeColor: heroButton.primary ? "transparent" : Qt.rgba(1, 1, 1, 0.2)
            strokeWidth: heroButton.primary ? 0 : 1
            FocusRing {
                shown: heroButton.visualFocus
                controlRadius: parent.cornerRadius
            }
        }
    }

    // A clickable card of the metric mosaic.
    component MetricCard: HoverLiftButton {
        id: metric
        property var card: ({})
        property color accent: Theme.palette.brand
        liftScale: 1.015
        lift: 5
        tint: "black"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        // Never shorter than its icon, value and caption with the card's padding: a row squeezed
        // below that pushed the caption out of the card's clip.
        implicitHeight: metricBody.implicitHeight + 24
        Layout.minimumHeight: implicitHeight
        objectName: "metricCard_" + (card.title ?? "")
        Accessible.name: (card.title ?? "") + ", " + (card.accessibilityValue ?? "")
        Accessible.description: card.accessibilityHint ?? ""

        MosaicCard {
            anchors.fill: parent
            accent: metric.accent
            cornerRadius: 16
            interactive: true
            ColumnLayout {
                id: metricBody
                anchors.fill: parent
                anchors.margins: 12
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    ModuleIconTile {
                        Layout.alignment: Qt.AlignTop
                        module: metric.card.module ?? "dashboard"
                        icon: metric.card.icon
                        size: 28
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    SymbolIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "arrow.up.right"
                        pointSize: 9
                        weight: Font.DemiBold
                        color: Theme.ink.quaternary
                        Accessible.ignored: true
                    }
                }
                Item { Layout.fillHeight: true; Layout.minimumHeight: 6 }
                Text {
                    Layout.fillWidth: true
                    text: metric.card.value ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mosaicMetric
                    color: Theme.ink.primary
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Theme.typo.mosaicMetric.pointSize * 0.55
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: metric.card.title ?? ""
                    textFormat: Text.PlainText
                    font.family: Theme.typo.eyebrow.family
                    font.pointSize: Theme.typo.eyebrow.pointSize
                    font.weight: Theme.typo.eyebrow.weight
                    font.letterSpacing: 0.8
                    color: Theme.ink.tertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
        }
    }

    // ---- Hero row: the health hero and the metric mosaic, the mosaic under the hero in a narrow
    // window (a 1366-point screen), where the two side by side would cut the hero's sentence.
    readonly property bool narrow: width < 1000
    GridLayout {
        Layout.fillWidth: true
        Layout.minimumHeight: 236
        columns: screen.narrow ? 1 : 2
        rowSpacing: 12
        columnSpacing: 12

        Item {
            id: hero
            objectName: "ridevEdozCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 236
            implicitHeight: heroContent.implicitHeight + 32
            Accessible.role: Accessible.Grouping
            Accessible.name: screen.dashboard.heroAccessibilityLabel ?? ""
            Accessible.description: screen.dashboard.heroAccessibilityValue ?? ""

            // The card's shadow: an opaque copy of its outline beneath it.
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 20
                fillColor: Theme.heroGradient[1]
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: ShadowEffect {
                    color: Theme.withOpacity(Theme.palette.brandDeep, 0.28)
                    shadowRadius: 18
                    verticalOffset: 10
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
                              stops: [[0, Theme.heroGradient[0]], [0.5, Theme.heroGradient[1]],
                                      [1, Theme.heroGradient[2]]] }]
                }
                AmbientAura {
                    colors: [Theme.palette.brand, Theme.palette.violet]
                    intensity: 0.6
                }

                RowLayout {
                    id: heroContent
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    anchors.topMargin: 16
                    anchors.bottomMargin: 16
                    spacing: 16

                    RidevEdozOrb {
                        objectName: "ridevEdozOrb"
                        Layout.preferredWidth: 176
                        Layout.preferredHeight: 176
                        Layout.alignment: Qt.AlignVCenter
                        fill: screen.orb.fill ?? 0
                        fillFollows: screen.orb.fillFollows ?? false
                        numeralAnimated: screen.orb.numeralAnimated ?? false
                        score: screen.orb.score ?? 0
                        numeralText: screen.orb.numeralText ?? "\u2013"
                        caption: screen.orb.caption ?? ""
                        statusWord: screen.orb.statusWord ?? ""
                        statusPaused: screen.orb.statusPaused ?? false
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 9

                        RowLayout {
                            spacing: 8
                            PulseDot {
                                visible: screen.dashboard.heroPulse ?? false
                                showsWork: true
                                color: Theme.hero.brand
                                size: 8
                            }
                            Text {
                                objectName: "heroEyebrow"
                                text: screen.dashboard.heroEyebrow ?? ""
                                textFormat: Text.PlainText
                                font.family: Theme.typo.eyebrow.family
                                font.pointSize: Theme.typo.eyebrow.pointSize
                                font.weight: Theme.typo.eyebrow.weight
                                font.letterSpacing: 1.2
                                color: Qt.rgba(1, 1, 1, 0.66)
                            }
                            Rectangle {
                                width: 3
                                height: 3
                                radius: 1.5
                                color: Qt.rgba(1, 1, 1, 0.24)
                            }
                            Text {
                                objectName: "heroTiming"
                                Layout.fillWidth: true
                                text: screen.dashboard.timingLine ?? ""
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Qt.rgba(1, 1, 1, 0.62)
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            objectName: "heroHeadline"
                            Layout.fillWidth: true
                            text: screen.dashboard.headline ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.metricLarge
                            color: "white"
                            maximumLineCount: 1
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: Theme.typo.metricLarge.pointSize * 0.8
                            elide: Text.ElideRight
                        }
                        RowLayout {
                            Layout.topMargin: 2
                            spacing: 8
                            Repeater {
                                model: screen.dashboard.buttons ?? []
                                delegate: HeroButton {
                                    required property var modelData
                                    spec: modelData
                                    onClicked: screen.perform(modelData.action)
                                }
                            }
                        }
                    }
                }

                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 20
                    strokeColor: Qt.rgba(1, 1, 1, 0.14)
                    strokeWidth: 1
                }
                HeroOrbitDecoration {
                    anchors.fill: parent
                }
            }
        }

        GridLayout {
            objectName: "metricMosaic"
            Layout.preferredWidth: 424
            Layout.maximumWidth: screen.narrow ? Number.POSITIVE_INFINITY : 424
            Layout.fillWidth: screen.narrow
            Layout.fillHeight: !screen.narrow
            columns: 2
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: screen.dashboard.metricCards ?? []
                delegate: MetricCard {
                    required property var modelData
                    card: modelData
                    accent: screen.accentOf(modelData.module)
                    onActivated: screen.openModule(modelData.module)
                }
            }
        }
    }

    // ---- Second row: recommendations and the status panel
    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            objectName: "recommendationsBlock"
            Layout.fillWidth: true
            // A layout in a layout fills the row's height by default; the block keeps its own.
            Layout.fillHeight: false
            Layout.alignment: Qt.AlignTop
            spacing: 8

            EyebrowHeader {
                Layout.fillHeight: false
                eyebrow: screen.dashboard.recommendationsEyebrow ?? ""
                title: screen.dashboard.recommendationsTitle ?? ""
                trailing: Component {
                    TrailingLabel {
                        objectName: "recommendationsCount"
                        text: screen.dashboard.recommendationsTrailing ?? ""
                    }
                }
            }

            MosaicCard {
                objectName: "allClearCard"
                Layout.alignment: Qt.AlignTop
                Layout.fillHeight: false
                visible: (screen.dashboard.recommendationRows ?? []).length === 0
                Layout.fillWidth: true
                implicitHeight: allClear.implicitHeight + 32
                accent: Theme.palette.brand
                cornerRadius: 16
                RowLayout {
                    id: allClear
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    GradientGlyph {
                        symbol: "checkmark"
                        accent: Theme.palette.brand
                        size: 38
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            text: screen.dashboard.allClearTitle ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.bodyStrong
                            color: Theme.ink.primary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: screen.dashboard.allClearDetail ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: Theme.ink.secondary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            Panel {
                objectName: "recommendationList"
                Layout.alignment: Qt.AlignTop
                Layout.fillHeight: false
                visible: (screen.dashboard.recommendationRows ?? []).length > 0
                Layout.fillWidth: true
                padded: false
                implicitHeight: rows.implicitHeight
                ColumnLayout {
                    id: rows
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0
                    Repeater {
                        model: screen.dashboard.recommendationRows ?? []
                        delegate: ColumnLayout {
                            id: recommendation
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 0

                            ButtonArea {
                                objectName: "recommendationRow"
                                Layout.fillWidth: true
                                implicitHeight: rowContent.implicitHeight + 20
                                focusRingInside: true
                                Accessible.name: recommendation.modelData.title
                                Accessible.description: recommendation.modelData.accessibilityValue + ". "
                                                        + recommendation.modelData.accessibilityHint
                                RowLayout {
                                    id: rowContent
                                    anchors.fill: parent
                                    anchors.leftMargin: 16
                                    anchors.rightMargin: 16
                                    anchors.topMargin: 10
                                    anchors.bottomMargin: 10
                                    spacing: 12
                                    ModuleIconTile {
                                        module: recommendation.modelData.module
                                        size: 30
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 1
                                        Text {
                                            Layout.fillWidth: true
                                            text: recommendation.modelData.title
                                            textFormat: Text.PlainText
                                            font: Theme.typo.bodyStrong
                                            color: Theme.ink.primary
                                            maximumLineCount: 1
                                            elide: Text.ElideRight
                                            Accessible.ignored: true
                                        }
                                        Text {
                                            text: recommendation.modelData.moduleTitle
                                            textFormat: Text.PlainText
                                            font: Theme.typo.label
                                            color: Theme.ink.tertiary
                                            Accessible.ignored: true
                                        }
                                    }
                                    Item { Layout.minimumWidth: 12 }
                                    SymbolIcon {
                                        name: "chevron.right"
                                        pointSize: 10
                                        weight: Font.Medium
                                        color: Theme.ink.quaternary
                                        Accessible.ignored: true
                                    }
                                }
                                onActivated: screen.openModule(recommendation.modelData.module)
                            }
                            Hairline {
                                objectName: "recommendationDivider"
                                visible: recommendation.modelData.dividerAfter
                                Layout.leftMargin: 50
                            }
                        }
                    }
                }
            }
            // Takes any height the row gives beyond the block's own.
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            objectName: "statusPanel"
            Layout.preferredWidth: 300
            Layout.maximumWidth: 300
            // A layout in a layout fills the row's height by default; the block keeps its own.
            Layout.fillHeight: false
            Layout.alignment: Qt.AlignTop
            spacing: 8

            EyebrowHeader {
                Layout.fillHeight: false
                eyebrow: screen.dashboard.statusEyebrow ?? ""
                title: screen.dashboard.statusTitle ?? ""
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                rowSpacing: 8
                columnSpacing: 8
                Repeater {
                    id: statusTileRepeater
                    model: screen.dashboard.statusTiles ?? []
                    delegate: MetricTile {
                        required property var modelData
                        required property int index
                        // With an odd count the first tile (the last scan's date and time, the
                        // longest value) takes the whole row instead of leaving a hole at the end.
                        Layout.columnSpan: index === 0 && statusTileRepeater.count % 2 === 1 ? 2 : 1
                        Layout.preferredWidth: 1
                        // Tiles of a row share its height, so a detail line under one keeps the
                        // row's tops and bottoms aligned.
                        Layout.fillHeight: true
                        label: modelData.label
                        value: modelData.value
                        icon: modelData.symbol
                        detail: modelData.detail ?? ""
                        tone: "neutral"
                        Accessible.description: modelData.accessibilityHint
                    }
                }
            }
        }
    }

    // ---- Care coverage
    ColumnLayout {
        objectName: "careCoverageBlock"
        Layout.fillWidth: true
        spacing: 8

        EyebrowHeader {
            Layout.fillHeight: false
            eyebrow: screen.dashboard.careEyebrow ?? ""
            title: screen.dashboard.careTitle ?? ""
            trailing: Component {
                TrailingLabel {
                    objectName: "careCount"
                    text: screen.dashboard.careTrailing ?? ""
                }
            }
        }
        GridLayout {
            id: careGrid
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((width + 8) / (196 + 8)))
            rowSpacing: 8
            columnSpacing: 8
            Repeater {
                model: screen.dashboard.careTiles ?? []
                delegate: HoverLiftButton {
                    id: care
                    required property var modelData
                    objectName: "careTile_" + modelData.module
                    liftScale: 1.015
                    lift: 5
                    tint: "black"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 196
                    Layout.minimumHeight: 118
                    implicitHeight: Math.max(118, careContent.implicitHeight + 24)
                    Accessible.name: modelData.accessibilityLabel + ", " + modelData.accessibilityValue
                    Accessible.description: modelData.accessibilityHint

                    MosaicCard {
                        anchors.fill: parent
                        accent: screen.accentOf(care.modelData.module)
                        cornerRadius: 16
                        interactive: true
                        ColumnLayout {
                            id: careContent
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 0
                            RowLayout {
                                Layout.fillWidth: true
                                ModuleIconTile {
                                    Layout.alignment: Qt.AlignTop
                                    module: care.modelData.module
                                    size: 32
                                }
                                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                                Text {
                                    objectName: "careCountText"
                                    Layout.alignment: Qt.AlignTop
                                    Layout.maximumWidth: 96
                                    text: care.modelData.countText
                                    textFormat: Text.PlainText
                                    font: Theme.typo.metricLarge
                                    color: screen.tokenColor(care.modelData.countColor)
                                    maximumLineCount: 1
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPointSize: Theme.typo.metricLarge.pointSize * 0.6
                                    horizontalAlignment: Text.AlignRight
                                    Accessible.ignored: true
                                }
                            }
                            Item { Layout.fillHeight: true; Layout.minimumHeight: 10 }
                            RowLayout {
                                spacing: 5
                                Rectangle {
                                    objectName: "careDot"
                                    width: 7
                                    height: 7
                                    radius: 3.5
                                    color: screen.tokenColor(care.modelData.dotColor)
                                    Accessible.ignored: true
                                }
                                Text {
                                    text: care.modelData.title
                                    textFormat: Text.PlainText
                                    font: Theme.typo.bodyStrong
                                    color: Theme.ink.primary
                                    maximumLineCount: 1
                                    Accessible.ignored: true
                                }
                            }
                            Text {
                                objectName: "careDetail"
                                Layout.fillWidth: true
                                text: care.modelData.detail
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.ink.tertiary
                                maximumLineCount: 1
                                fontSizeMode: Text.HorizontalFit
                                minimumPointSize: Theme.typo.label.pointSize * 0.78
                                elide: Text.ElideRight
                                Accessible.ignored: true
                            }
                        }
                    }
                    onActivated: screen.openModule(care.modelData.module)
                }
            }
        }
    }
}
