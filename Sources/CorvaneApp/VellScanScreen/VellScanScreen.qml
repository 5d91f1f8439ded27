import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// The VellScan screen in the page frame: the depth picker and Configure in the header, the hero
// (status chip, status and supporting lines, run / pause / resume and stop, four metrics, the
// progress block and the orb), then the module progress, and below it either the results (notices,
// the results list, the action bar, the last action run) or the coverage grid. Every text, count,
// colour token and enabled state comes from `screens.reviews.vellScan` (built by the VellScan
// presenter); this file lays it out and calls the view model's operations.
ScreenFrame {
    id: screen

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var reviews: screens ? screens.reviews : null
    readonly property var vell: reviews && reviews.vellScan ? reviews.vellScan : ({})
    readonly property var orb: vell.orb ?? ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: flickable.contentHeight

    eyebrow: vell.eyebrow ?? ""
    title: vell.title ?? ""
    summary: vell.summary ?? ""

    function toggleScan() {
        if (!viewModel) return
        switch (vell.toggleAction) {
        case "pause": viewModel.pauseVellScan(); break
        case "resume": viewModel.resumeVellScan(); break
        default: viewModel.runVellScan(); break
        }
    }
    function openModule(module) {
        if (viewModel) viewModel.selectedModule = module
    }
    function tokenColor(token) {
        if (!token || !token.name) return Theme.ink.quaternary
        const base = token.group ? Theme[token.group][token.name] : token.name
        return Theme.withOpacity(base, token.opacity ?? 1)
    }
    // A token drawn on the hero, which is dark in both appearances: palette colours take the hero palette.
    function heroTokenColor(token) {
        if (token && token.group === "palette") return Theme.withOpacity(Theme.hero[token.name], token.opacity ?? 1)
        return tokenColor(token)
    }

    component TrailingLabel: Text {
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
    }

    trailing: Component {
        RowLayout {
            spacing: 8
            SegmentedPicker {
                objectName: "depthPicker"
                Layout.preferredWidth: 280
                Layout.alignment: Qt.AlignVCenter
                options: screen.vell.depthOptions ?? []
                currentValue: screen.vell.depth ?? "quick"
                enabled: screen.vell.depthPickerEnabled ?? true
                accessibleName: screen.vell.depthAccessibilityLabel ?? ""
                accessibleHint: screen.vell.depthAccessibilityHint ?? ""
                onActivated: (value) => { if (screen.viewModel) screen.viewModel.setVellScanDepth(value) }
            }
            ReviewActionButton {
                objectName: "configureButton"
                Layout.alignment: Qt.AlignVCenter
                spec: ({ style: "ghost", symbol: "slider.horizontal.3", title: screen.vell.configureTitle ?? "",
                         accessibilityLabel: screen.vell.configureAccessibilityLabel ?? "",
                         accessibilityHint: screen.vell.configureAccessibilityHint ?? "" })
                onClicked: screen.openModule("settings")
            }
        }
    }

    // A metric of the hero: label over value; a counted value rolls to its new number.
    component HeroMetric: ColumnLayout {
        id: metric
        property var spec: ({})
        readonly property color valueColor: spec.warning ? Theme.hero.amber : "white"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        spacing: 2
        Text {
            text: metric.spec.label ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.eyebrow
            color: Qt.rgba(1, 1, 1, 0.52)
            maximumLineCount: 1
        }
        Text {
            objectName: "heroMetric_" + (metric.spec.label ?? "")
            visible: !(metric.spec.counted ?? false)
            Layout.fillWidth: true
            text: metric.spec.value ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.metric
            color: metric.valueColor
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.typo.metric.pointSize * 0.75
            elide: Text.ElideRight
        }
        AnimatedNumberText {
            objectName: "heroCount_" + (metric.spec.label ?? "")
            visible: metric.spec.counted ?? false
            Layout.fillWidth: true
            value: metric.spec.count ?? 0
            duration: Theme.reduceMotion ? 0 : 0.7
            formatter: function (number) { return Math.trunc(number).toString() }
            font: Theme.typo.metric
            color: metric.valueColor
        }
    }

    // ---- Hero
    Item {
        id: hero
        objectName: "vellScanHero"
        Layout.fillWidth: true
        implicitHeight: heroContent.implicitHeight + 40
        Accessible.role: Accessible.Grouping
        Accessible.name: screen.vell.heroAccessibilityLabel ?? ""
        Accessible.description: screen.vell.heroAccessibilityValue ?? ""

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 20
            fillColor: Theme.heroGradient[1]
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: ShadowEffect {
                color: Qt.rgba(0, 0, 0, 0.2)
                shadowRadius: 20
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
            // Decoration: a mint glow low left, a violet glow high right, a faint ring right.
            Item {
                anchors.fill: parent
                Accessible.ignored: true
                ContinuousShape {
                    x: 0.05 * parent.width - 230
                    y: 1.05 * parent.height - 230
                    width: 460
                    height: 460
                    shape: ContinuousShape.Ellipse
                    fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 0, endRadius: 210,
                              stops: [[0, Theme.withOpacity(Theme.palette.mint, 0.5)],
                                      [0.5, Theme.withOpacity(Theme.palette.mint, 0.1)],
                                      [1, Theme.withOpacity(Theme.palette.mint, 0)]] }]
                }
                ContinuousShape {
                    x: 0.9 * parent.width - 260
                    y: 0.02 * parent.height - 260
                    width: 520
                    height: 520
                    shape: ContinuousShape.Ellipse
                    fills: [{ type: "radial", center: Qt.point(0.5, 0.5), startRadius: 0, endRadius: 230,
                              stops: [[0, Theme.withOpacity(Theme.palette.violet, 0.62)],
                                      [0.5, Theme.withOpacity(Theme.palette.violet, 0.12)],
                                      [1, Theme.withOpacity(Theme.palette.violet, 0)]] }]
                }
                Rectangle {
                    width: 0.92 * parent.height
                    height: width
                    radius: width / 2
                    x: 0.94 * parent.width - width / 2
                    y: 0.54 * parent.height - height / 2
                    color: "transparent"
                    border.color: Qt.rgba(1, 1, 1, 0.055)
                    border.width: 1
                }
            }

            RowLayout {
                id: heroContent
                anchors.fill: parent
                anchors.margins: 20
                spacing: 20

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            text: screen.vell.heroEyebrow ?? ""
                            textFormat: Text.PlainText
                            font.family: Theme.typo.eyebrow.family
                            font.pointSize: Theme.typo.eyebrow.pointSize
                            font.weight: Theme.typo.eyebrow.weight
                            font.letterSpacing: 1.4
                            color: Theme.hero.mint
                        }
                        Text {
                            text: "\u00B7"
                            textFormat: Text.PlainText
                            font: Theme.typo.eyebrow
                            color: Qt.rgba(1, 1, 1, 0.28)
                        }
                        Text {
                            objectName: "heroDepth"
                            text: screen.vell.heroDepth ?? ""
                            textFormat: Text.PlainText
                            font.family: Theme.typo.eyebrow.family
                            font.pointSize: Theme.typo.eyebrow.pointSize
                            font.weight: Theme.typo.eyebrow.weight
                            font.letterSpacing: 1.1
                            color: Qt.rgba(1, 1, 1, 0.52)
                        }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                        // Status chip.
                        Item {
                            implicitWidth: chip.implicitWidth + 16
                            implicitHeight: chip.implicitHeight + 6
                            ContinuousShape {
                                anchors.fill: parent
                                cornerRadius: height / 2
                                fillColor: Qt.rgba(1, 1, 1, 0.09)
                                strokeColor: Qt.rgba(1, 1, 1, 0.1)
                                strokeWidth: 1
                            }
                            Row {
                                id: chip
                                anchors.centerIn: parent
                                spacing: 5
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: screen.heroTokenColor(screen.vell.statusColor)
                                }
                                Text {
                                    objectName: "heroStatus"
                                    text: screen.vell.statusText ?? ""
                                    textFormat: Text.PlainText
                                    font: Theme.typo.labelStrong
                                    color: screen.heroTokenColor(screen.vell.statusColor)
                                }
                            }
                        }
                    }
                    // A box of two lines whatever the sentence: a message that wraps (a cancelled
                    // scan's) keeps the buttons below where they were, under the pointer that
                    // pressed Stop, instead of moving "Run Deep Scan" there.
                    Text {
                        objectName: "heroStatusLine"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.ceil(2 * statusLineMetrics.lineSpacing)
                        verticalAlignment: Text.AlignTop
                        FontMetrics {
                            id: statusLineMetrics
                            font: Theme.typo.display
                        }
                        text: screen.vell.statusLine ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.display
                        color: "white"
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "heroSupportingLine"
                        Layout.fillWidth: true
                        text: screen.vell.supportingLine ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.body
                        color: Qt.rgba(1, 1, 1, 0.66)
                        // A path being read keeps one line, shortened in its middle; the summary
                        // of a finished scan is a sentence and wraps rather than lose its end.
                        wrapMode: (screen.vell.supportingElidesMiddle ?? false) ? Text.NoWrap : Text.Wrap
                        maximumLineCount: (screen.vell.supportingElidesMiddle ?? false) ? 1 : 3
                        elide: Text.ElideMiddle
                    }
                    RowLayout {
                        Layout.topMargin: 2
                        spacing: 8
                        ReviewActionButton {
                            objectName: "heroToggle"
                            spec: screen.vell.toggle ?? ({})
                            onClicked: screen.toggleScan()
                        }
                        T.Button {
                            id: stopButton
                            objectName: "heroStop"
                            visible: screen.vell.stopShown ?? false
                            enabled: screen.vell.stop ? screen.vell.stop.enabled : false
                            opacity: enabled ? 1 : 0.45
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 7
                            bottomPadding: 7
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            implicitHeight: implicitContentHeight + topPadding + bottomPadding
                            Accessible.name: screen.vell.stop ? screen.vell.stop.accessibilityLabel : ""
                            Accessible.description: screen.vell.stop ? screen.vell.stop.accessibilityHint : ""
                            onClicked: if (screen.viewModel) screen.viewModel.cancelVellScan()
                            contentItem: Row {
                                spacing: 5
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "xmark"
                                    color: Qt.rgba(1, 1, 1, 0.84)
                                    pointSize: 10
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: screen.vell.stop ? screen.vell.stop.title : ""
                                    textFormat: Text.PlainText
                                    font: Theme.typo.control
                                    color: Qt.rgba(1, 1, 1, 0.84)
                                }
                            }
                            background: ContinuousShape {
                                cornerRadius: height / 2
                                fillColor: Qt.rgba(1, 1, 1, 0.1)
                                strokeColor: Qt.rgba(1, 1, 1, 0.14)
                                strokeWidth: 1
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Repeater {
                            model: screen.vell.metrics ?? []
                            delegate: HeroMetric {
                                required property var modelData
                                spec: modelData
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "heroProgress"
                        visible: screen.vell.progressShown ?? false
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        spacing: 6
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: 6
                            Accessible.role: Accessible.ProgressBar
                            Accessible.name: screen.vell.progressAccessibilityLabel ?? ""
                            Accessible.description: screen.vell.percentText ?? ""
                            ContinuousShape {
                                anchors.fill: parent
                                cornerRadius: 3
                                fillColor: Qt.rgba(1, 1, 1, 0.12)
                            }
                            ContinuousShape {
                                height: parent.height
                                width: Math.max(6, parent.width * (screen.vell.progressFraction ?? 0))
                                cornerRadius: 3
                                fills: [{ type: "linear", from: Qt.point(0, 0), to: Qt.point(1, 0),
                                          stops: [[0, Theme.palette.mint], [1, Theme.palette.sky]] }]
                                Behavior on width {
                                    enabled: !Theme.reduceMotion
                                    NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Text {
                                text: screen.vell.percentText ?? ""
                                textFormat: Text.PlainText
                                font: Theme.typo.labelStrong
                                color: Qt.rgba(1, 1, 1, 0.86)
                            }
                            GlideBars {
                                color: Theme.hero.mint
                                barCount: 5
                                barWidth: 3
                                maxHeight: 16
                            }
                            Text {
                                objectName: "heroWorkLine"
                                Layout.fillWidth: true
                                text: screen.vell.workLine ?? ""
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Qt.rgba(1, 1, 1, 0.5)
                                maximumLineCount: 1
                                elide: Text.ElideMiddle
                            }
                        }
                    }
                }

                ScanHeroOrb {
                    objectName: "scanHeroOrb"
                    Layout.preferredWidth: 196
                    Layout.preferredHeight: 196
                    Layout.alignment: Qt.AlignVCenter
                    orb: screen.orb
                }
            }

            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 20
                strokeColor: Qt.rgba(1, 1, 1, 0.08)
                strokeWidth: 1
            }
        }
    }

    // ---- Module progress
    ColumnLayout {
        objectName: "moduleProgressSection"
        visible: screen.vell.moduleProgressShown ?? false
        Layout.fillWidth: true
        spacing: 12

        EyebrowHeader {
            eyebrow: screen.vell.moduleEyebrow ?? ""
            title: screen.vell.moduleTitle ?? ""
            trailing: Component {
                TrailingLabel {
                    objectName: "moduleProgressCount"
                    text: screen.vell.moduleTrailing ?? ""
                }
            }
        }
        MosaicCard {
            Layout.fillWidth: true
            implicitHeight: moduleRows.implicitHeight
            accent: Theme.palette.brand
            cornerRadius: 16
            ColumnLayout {
                id: moduleRows
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                Repeater {
                    model: screen.vell.moduleProgressShown ? (screen.vell.moduleRows ?? []) : []
                    delegate: ColumnLayout {
                        id: moduleEntry
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0
                        Item {
                            objectName: "moduleRow_" + moduleEntry.modelData.module
                            Layout.fillWidth: true
                            implicitHeight: moduleRow.implicitHeight + 20
                            opacity: moduleEntry.modelData.dimmed ? 0.58 : 1
                            Accessible.role: Accessible.StaticText
                            Accessible.name: moduleEntry.modelData.accessibilityLabel
                            Accessible.description: moduleEntry.modelData.accessibilityValue
                            Rectangle {
                                anchors.fill: parent
                                visible: moduleEntry.modelData.highlighted
                                color: Theme.withOpacity(Theme.palette.brandSoft, 0.55)
                            }
                            RowLayout {
                                id: moduleRow
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                anchors.topMargin: 10
                                anchors.bottomMargin: 10
                                spacing: 12
                                ModuleIconTile {
                                    module: moduleEntry.modelData.module
                                    size: 32
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 1
                                    Text {
                                        Layout.fillWidth: true
                                        text: moduleEntry.modelData.title
                                        textFormat: Text.PlainText
                                        font: Theme.typo.bodyStrong
                                        color: Theme.ink.primary
                                        maximumLineCount: 1
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        objectName: "moduleMessage"
                                        Layout.fillWidth: true
                                        text: moduleEntry.modelData.message
                                        textFormat: Text.PlainText
                                        font: Theme.typo.label
                                        color: Theme.ink.secondary
                                        maximumLineCount: 1
                                        elide: Text.ElideRight
                                    }
                                }
                                Pill {
                                    visible: moduleEntry.modelData.state !== "scanning"
                                    text: moduleEntry.modelData.pillText
                                    tone: moduleEntry.modelData.pillTone
                                }
                                // The running module's capsule: a small spinner and its word.
                                Item {
                                    visible: moduleEntry.modelData.state === "scanning"
                                    implicitWidth: scanningRow.implicitWidth + 20
                                    implicitHeight: scanningRow.implicitHeight + 8
                                    ContinuousShape {
                                        anchors.fill: parent
                                        cornerRadius: height / 2
                                        fillColor: Theme.palette.energySoft
                                    }
                                    Row {
                                        id: scanningRow
                                        anchors.centerIn: parent
                                        spacing: 6
                                        BusyIndicator {
                                            anchors.verticalCenter: parent.verticalCenter
                                            running: moduleEntry.modelData.state === "scanning"
                                            size: 10
                                        }
                                        Text {
                                            text: moduleEntry.modelData.pillText
                                            textFormat: Text.PlainText
                                            font: Theme.typo.labelStrong
                                            color: Theme.palette.energy
                                        }
                                    }
                                }
                            }
                        }
                        Hairline {
                            visible: moduleEntry.modelData.dividerAfter
                            Layout.leftMargin: 56
                        }
                    }
                }
            }
        }
    }

    // ---- Results, action bar and the last action run
    ColumnLayout {
        objectName: "resultsSection"
        visible: screen.vell.below === "results"
        Layout.fillWidth: true
        spacing: 12

        EyebrowHeader {
            eyebrow: screen.vell.resultsEyebrow ?? ""
            title: screen.vell.resultsTitle ?? ""
            trailing: Component {
                Text {
                    objectName: "resultsTotal"
                    text: screen.vell.resultsTrailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.metric
                    color: Theme.ink.primary
                }
            }
        }
        ScanIssuesPanel {
            objectName: "scanNotices"
            visible: screen.vell.issuesShown ?? false
            Layout.fillWidth: true
            panel: screen.vell.issues ?? ({})
        }
        Loader {
            objectName: "resultsListLoader"
            Layout.fillWidth: true
            active: screen.vell.below === "results" && (screen.vell.hasCandidates ?? false)
            visible: active
            sourceComponent: ResultsList {
                objectName: "resultsList"
                screens: screen.screens
                scope: "report"
                maxRows: 30
            }
        }
        EmptyState {
            objectName: "nothingToClean"
            visible: !(screen.vell.hasCandidates ?? false)
            Layout.fillWidth: true
            icon: screen.vell.emptyIcon ?? "checkmark.seal"
            title: screen.vell.emptyTitle ?? ""
            detail: screen.vell.emptyDetail ?? ""
            actionTitle: screen.vell.emptyActionTitle ?? ""
            action: function () { if (screen.viewModel) screen.viewModel.runVellScan() }
        }
    }
    MosaicCard {
        objectName: "actionBar"
        visible: screen.vell.below === "results"
        Layout.fillWidth: true
        implicitHeight: actionBar.implicitHeight + 32
        accent: Theme.palette.brand
        cornerRadius: 16
        RowLayout {
            id: actionBar
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            GradientGlyph {
                symbol: "checkmark"
                accent: Theme.palette.brand
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: screen.vell.actionEyebrow ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.eyebrow
                    color: Theme.ink.tertiary
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        objectName: "actionCount"
                        Layout.alignment: Qt.AlignBaseline
                        text: screen.vell.actionCount ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.metric
                        color: Theme.ink.primary
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBaseline
                        text: screen.vell.actionUnitLine ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.body
                        color: Theme.ink.secondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "actionMessage"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: screen.vell.actionMessage ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Item { Layout.minimumWidth: 12; Layout.fillWidth: true; Layout.maximumWidth: 12 }
            GhostButton {
                objectName: "actionPauseResume"
                visible: screen.vell.actionExecuting ?? false
                text: screen.vell.actionPauseTitle ?? ""
                onClicked: {
                    if (!screen.viewModel) return
                    if (screen.vell.actionPauseAction === "resume") screen.viewModel.resumeActionExecution()
                    else screen.viewModel.pauseActionExecution()
                }
            }
            PrimaryButton {
                objectName: "actionCancel"
                visible: screen.vell.actionExecuting ?? false
                tone: "danger"
                text: screen.vell.actionCancelTitle ?? ""
                onClicked: if (screen.viewModel) screen.viewModel.cancelActionExecution()
            }
            ReviewActionButton {
                objectName: "runSelected"
                visible: !(screen.vell.actionExecuting ?? false)
                spec: ({ style: "primary", tone: "brand", symbol: "checkmark", title: screen.vell.actionRunTitle ?? "",
                         enabled: screen.vell.actionRunEnabled ?? false,
                         accessibilityLabel: screen.vell.actionRunTitle ?? "" })
                onClicked: if (screen.viewModel) screen.viewModel.executeAutoSelectedActions()
            }
        }
    }
    ColumnLayout {
        objectName: "actionResults"
        visible: screen.vell.below === "results" && (screen.vell.actionResultsShown ?? false)
        Layout.fillWidth: true
        spacing: 12
        EyebrowHeader {
            eyebrow: screen.vell.actionResultsEyebrow ?? ""
            title: screen.vell.actionResultsTitle ?? ""
        }
        Panel {
            Layout.fillWidth: true
            padded: false
            implicitHeight: actionRows.implicitHeight
            ColumnLayout {
                id: actionRows
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                Repeater {
                    model: screen.vell.actionRows ?? []
                    delegate: ColumnLayout {
                        id: actionEntry
                        required property var modelData
                        readonly property color toneColor: screen.tokenColor(modelData.tone)
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            objectName: "actionRow"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 12
                            Layout.bottomMargin: 12
                            spacing: 12
                            Item {
                                Layout.preferredWidth: 16
                                implicitHeight: actionIcon.implicitHeight
                                SymbolIcon {
                                    id: actionIcon
                                    anchors.centerIn: parent
                                    name: actionEntry.modelData.symbol
                                    color: actionEntry.toneColor
                                    pointSize: 12
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    Layout.fillWidth: true
                                    text: actionEntry.modelData.name
                                    textFormat: Text.PlainText
                                    font: Theme.typo.body
                                    color: Theme.ink.primary
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: actionEntry.modelData.message
                                    textFormat: Text.PlainText
                                    font: Theme.typo.label
                                    color: Theme.ink.secondary
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                            Text {
                                Layout.leftMargin: 12
                                text: actionEntry.modelData.word
                                textFormat: Text.PlainText
                                font: Theme.typo.labelStrong
                                color: actionEntry.toneColor
                                maximumLineCount: 1
                            }
                        }
                        Hairline {
                            visible: actionEntry.modelData.dividerAfter
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                        }
                    }
                }
            }
        }
    }

    // ---- Coverage
    ColumnLayout {
        id: coverageSection
        objectName: "coverageSection"
        visible: screen.vell.below === "coverage"
        Layout.fillWidth: true
        spacing: 12

        EyebrowHeader {
            eyebrow: screen.vell.coverageEyebrow ?? ""
            title: screen.vell.coverageTitle ?? ""
            trailing: Component {
                TrailingLabel {
                    objectName: "coverageCount"
                    text: screen.vell.coverageTrailing ?? ""
                }
            }
        }
        GridLayout {
            id: coverageGrid
            // Three equal columns, however few tiles the edition has.
            readonly property real columnWidth: Math.max(10, (coverageSection.width - 2 * columnSpacing) / 3)
            Layout.fillWidth: true
            columns: 3
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: screen.vell.coverageTiles ?? []
                delegate: HoverLiftButton {
                    id: coverage
                    required property var modelData
                    objectName: "coverageTile_" + modelData.module
                    Layout.preferredWidth: coverageGrid.columnWidth
                    Layout.maximumWidth: coverageGrid.columnWidth
                    implicitHeight: Math.max(108, tileContent.implicitHeight + 24)
                    // Reduced motion: no lift at all.
                    liftScale: Theme.reduceMotion ? 1 : 1.015
                    lift: Theme.reduceMotion ? 0 : 5
                    tint: "black"
                    Accessible.name: modelData.accessibilityLabel
                    Accessible.description: modelData.accessibilityValue + ". " + modelData.accessibilityHint
                    onActivated: screen.openModule(coverage.modelData.module)
                    MosaicCard {
                        anchors.fill: parent
                        accent: (Theme.modules[coverage.modelData.module] ?? Theme.modules.fallback).accent
                        cornerRadius: 16
                        interactive: true
                        ColumnLayout {
                            id: tileContent
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 12
                            spacing: 12
                            RowLayout {
                                Layout.fillWidth: true
                                ModuleIconTile {
                                    Layout.alignment: Qt.AlignTop
                                    module: coverage.modelData.module
                                    size: 38
                                }
                                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                                Pill {
                                    Layout.alignment: Qt.AlignTop
                                    visible: !coverage.modelData.enabled
                                    text: "Paused"
                                    tone: "soft"
                                }
                                SymbolIcon {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: 5
                                    name: "chevron.right"
                                    pointSize: 9
                                    weight: Font.DemiBold
                                    color: Theme.ink.quaternary
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    Layout.fillWidth: true
                                    text: coverage.modelData.title
                                    textFormat: Text.PlainText
                                    font: Theme.typo.section
                                    color: Theme.ink.primary
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: coverage.modelData.summary
                                    textFormat: Text.PlainText
                                    font: Theme.typo.label
                                    color: Theme.ink.secondary
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
