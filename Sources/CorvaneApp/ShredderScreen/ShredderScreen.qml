import QtQuick
import QtQuick.Layouts
import QtQuick.Dialogs
import QtQuick.Shapes
import Corvane.UI

// The shredder page: in the direct edition the hero, the two warnings, the pass plan, adding files
// (picker and drop zone), the queue, the run section with its confirmation alert and the last
// run's summary; in any other edition an explanation card with no control. Everything shown
// comes from the shredder model's presentation; the page only lays it out and forwards clicks.
Item {
    id: screen
    objectName: "shredderScreen"

    // The page's model (ShredderScreenModel), made by whoever shows the page.
    property QtObject shredder: null
    readonly property var p: shredder ? shredder.presentation : ({})
    readonly property var t: shredder ? shredder.texts : ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: surface.item ? surface.item.pageHeight : 0

    Loader {
        id: surface
        anchors.fill: parent
        sourceComponent: (screen.p.directEdition ?? true) ? directSurface : explanationSurface
    }

    Component {
        id: explanationSurface
        ScreenFrame {
            readonly property real pageHeight: flickable.contentHeight
            eyebrow: screen.t.editionEyebrow ?? ""
            title: screen.t.editionTitle ?? ""
            MosaicCard {
                objectName: "editionExplanation"
                Layout.fillWidth: true
                implicitHeight: explanationRow.implicitHeight + 32
                accent: Theme.palette.amber
                Accessible.role: Accessible.StaticText
                Accessible.name: screen.t.explanationAccessibilityLabel ?? ""
                Accessible.description: screen.t.explanationAccessibilityValue ?? ""
                RowLayout {
                    id: explanationRow
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 12
                    GradientGlyph { Layout.alignment: Qt.AlignTop; symbol: "lock.shield"; accent: Theme.palette.amber; size: 38 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Text { Layout.fillWidth: true; text: screen.t.explanationTitle ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.bodyStrong; color: Theme.ink.primary }
                        Text { Layout.fillWidth: true; text: screen.t.explanationBody ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.label; color: Theme.ink.secondary }
                    }
                }
            }
        }
    }

    Component {
        id: directSurface
        // The standard page header (title, summary and the page's first action) over the sections.
        ScreenFrame {
            readonly property real pageHeight: flickable.contentHeight
            eyebrow: screen.t.pageEyebrow ?? ""
            title: screen.t.pageTitle ?? ""
            summary: screen.t.pageSummary ?? ""
            trailing: Component {
                GhostButton {
                    objectName: "headerAddFilesButton"
                    symbol: "plus.circle"
                    text: screen.t.addButton ?? ""
                    enabled: screen.p.addEnabled ?? true
                    Accessible.name: screen.t.addAccessibilityLabel ?? ""
                    Accessible.description: screen.t.addAccessibilityHint ?? ""
                    onClicked: picker.open()
                }
            }

            // ---- Hero
            Item {
                objectName: "shredHero"
                Layout.fillWidth: true
                implicitHeight: heroRow.implicitHeight + 40
                Accessible.role: Accessible.Grouping
                Accessible.name: screen.t.heroAccessibilityLabel ?? ""
                Accessible.description: screen.t.heroAccessibilityHint ?? ""

                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 20
                    fillColor: Theme.heroGradient[1]
                    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: ShadowEffect { color: Theme.withOpacity("black", 0.2); shadowRadius: 20; verticalOffset: 10 }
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
                    AmbientAura { colors: [Theme.palette.danger, Theme.palette.violet]; intensity: 0.5 }
                }
                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 20
                    strokeColor: Theme.withOpacity("white", 0.08)
                    strokeWidth: 1
                }
                RowLayout {
                    id: heroRow
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 20
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        RowLayout {
                            spacing: 8
                            Text {
                                text: screen.p.heroEyebrow ?? ""
                                textFormat: Text.PlainText
                                font.family: Theme.typo.eyebrow.family
                                font.pixelSize: Theme.typo.eyebrow.pixelSize
                                font.weight: Theme.typo.eyebrow.weight
                                font.letterSpacing: 1.4
                                color: Theme.hero.danger
                                Accessible.role: Accessible.Heading
                            }
                            PulseDot { visible: screen.p.showsPulse ?? false; showsWork: true; color: Theme.hero.warning; size: 8 }
                        }
                        RowLayout {
                            spacing: 8
                            Accessible.role: Accessible.StaticText
                            Accessible.name: screen.t.queuedAccessibilityLabel ?? ""
                            Accessible.description: screen.p.queuedAccessibilityValue ?? ""
                            AnimatedNumberText {
                                Layout.alignment: Qt.AlignBaseline
                                value: screen.p.queuedCount ?? 0
                                font: Theme.typo.score
                                color: "white"
                            }
                            Text {
                                Layout.alignment: Qt.AlignBaseline
                                text: screen.p.queuedUnit ?? ""
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.withOpacity("white", 0.55)
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: screen.p.heroSubtitle ?? ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.typo.body
                            color: Theme.withOpacity("white", 0.62)
                        }
                    }
                    Item {
                        Layout.preferredWidth: 88
                        Layout.preferredHeight: 78
                        Layout.leftMargin: 12
                        Accessible.ignored: true
                        // Two faint documents fan out to the left of the shredder's tile. The tile is
                        // translucent, so they stop at its edge: one drawn under it would show through.
                        // A document fills the middle two thirds of its symbol's frame.
                        SymbolIcon { objectName: "forgeDocument"; x: nearDoc.x - 0.45 * width; y: 2; name: "doc"; pointSize: 24; weight: Font.Light; color: Theme.withOpacity("white", 0.14) }
                        SymbolIcon { id: nearDoc; objectName: "forgeDocument"; x: forgeTile.x - 0.85 * width; y: 14; name: "doc"; pointSize: 30; weight: Font.Light; color: Theme.withOpacity("white", 0.26) }
                        GradientGlyph { id: forgeTile; objectName: "forgeTile"; x: 88 - 62; y: 8; symbol: "cross.case"; accent: Theme.palette.danger; size: 62 }
                    }
                }
            }

            // ---- Warnings
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                // Accents are palette names, resolved in each card: a model holding colours
                // would be rebuilt, and its cards remade, on every change of appearance.
                Repeater {
                    model: [
                        { accent: "danger", symbol: "exclamationmark.triangle", title: screen.t.permanenceTitle,
                          label: screen.t.permanenceAccessibilityLabel, value: screen.t.permanenceAccessibilityValue,
                          hint: screen.t.permanenceAccessibilityHint },
                        { accent: "warning", symbol: "internaldrive", title: screen.t.limitsTitle,
                          label: screen.t.limitsAccessibilityLabel, value: screen.t.limitsAccessibilityValue, hint: "" }
                    ]
                    delegate: MosaicCard {
                        id: warningCard
                        required property var modelData
                        readonly property color tint: Theme.palette[modelData.accent]
                        Layout.fillWidth: true
                        implicitHeight: warningRow.implicitHeight + 32
                        accent: tint
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.label ?? ""
                        Accessible.description: (modelData.value ?? "") + (modelData.hint ? " " + modelData.hint : "")
                        RowLayout {
                            id: warningRow
                            x: 16; y: 16
                            width: parent.width - 32
                            spacing: 12
                            GradientGlyph { symbol: warningCard.modelData.symbol; accent: warningCard.tint; size: 30 }
                            Text { Layout.fillWidth: true; text: modelData.title ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.title; color: Theme.ink.primary; Accessible.ignored: true }
                        }
                    }
                }
            }

            // ---- Pass plan
            Panel {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    EyebrowHeader { Layout.fillWidth: true; eyebrow: screen.t.passPlanEyebrow ?? ""; title: screen.t.passPlanTitle ?? "" }
                    SegmentedPicker {
                        objectName: "passPlanPicker"
                        equalWidths: false
                        shapesLabels: false
                        enabled: screen.p.passPlanEnabled ?? true
                        options: [{ value: 0, title: screen.t.passPlanSingle ?? "" }, { value: 1, title: screen.t.passPlanThree ?? "" }]
                        currentValue: screen.p.passPlanIndex ?? 0
                        accessibleName: screen.t.passPlanAccessibilityLabel ?? ""
                        accessibleHint: screen.t.passPlanAccessibilityHint ?? ""
                        onActivated: value => screen.shredder.setPassPlanIndex(value)
                    }
                }
            }

            // ---- Add files
            Panel {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    EyebrowHeader { Layout.fillWidth: true; eyebrow: screen.t.addEyebrow ?? ""; title: screen.t.addTitle ?? "" }
                    RowLayout {
                        spacing: 12
                        GhostButton {
                            objectName: "addFilesButton"
                            symbol: "plus.circle"
                            text: screen.t.addButton ?? ""
                            enabled: screen.p.addEnabled ?? true
                            Accessible.name: screen.t.addAccessibilityLabel ?? ""
                            Accessible.description: screen.t.addAccessibilityHint ?? ""
                            onClicked: picker.open()
                        }
                        Text { text: screen.t.addHelper ?? ""; textFormat: Text.PlainText; font: Theme.typo.label; color: Theme.ink.tertiary }
                        Item { Layout.fillWidth: true }
                    }
                    HoverLift {
                        id: dropZone
                        objectName: "dropZone"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 84
                        liftScale: 1.01
                        lift: 4
                        tint: Theme.palette.danger
                        Accessible.role: Accessible.StaticText
                        Accessible.name: screen.t.dropAccessibilityLabel ?? ""
                        Accessible.description: screen.t.dropAccessibilityHint ?? ""
                        readonly property var fillToken: screen.p.dropFill ?? ({ group: "surface", name: "inset", opacity: 0.55 })
                        readonly property var outlineToken: screen.p.dropOutline ?? ({ group: "surface", name: "hairlineStrong" })
                        readonly property var symbolToken: screen.p.dropSymbolColor ?? ({ group: "ink", name: "tertiary" })
                        ContinuousShape {
                            anchors.fill: parent
                            cornerRadius: 8
                            fillColor: Theme.withOpacity(Theme[dropZone.fillToken.group][dropZone.fillToken.name], dropZone.fillToken.opacity ?? 1)
                        }
                        Shape {
                            // The dashed outline, 5 points on and 4 off.
                            anchors.fill: parent
                            ShapePath {
                                id: outline
                                readonly property real r: 8
                                readonly property real w: dropZone.width - 0.5
                                readonly property real h: dropZone.height - 0.5
                                strokeColor: Theme[dropZone.outlineToken.group][dropZone.outlineToken.name]
                                strokeWidth: 1
                                strokeStyle: ShapePath.DashLine
                                dashPattern: [5, 4]
                                fillColor: "transparent"
                                startX: 0.5 + r; startY: 0.5
                                PathLine { x: outline.w - outline.r; y: 0.5 }
                                PathArc { x: outline.w; y: 0.5 + outline.r; radiusX: outline.r; radiusY: outline.r }
                                PathLine { x: outline.w; y: outline.h - outline.r }
                                PathArc { x: outline.w - outline.r; y: outline.h; radiusX: outline.r; radiusY: outline.r }
                                PathLine { x: 0.5 + outline.r; y: outline.h }
                                PathArc { x: 0.5; y: outline.h - outline.r; radiusX: outline.r; radiusY: outline.r }
                                PathLine { x: 0.5; y: 0.5 + outline.r }
                                PathArc { x: 0.5 + outline.r; y: 0.5; radiusX: outline.r; radiusY: outline.r }
                            }
                        }
                        Column {
                            anchors.centerIn: parent
                            spacing: 8
                            SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "square.and.arrow.down"; pointSize: 20; color: Theme[dropZone.symbolToken.group][dropZone.symbolToken.name] }
                            Text { objectName: "dropText"; anchors.horizontalCenter: parent.horizontalCenter; text: screen.p.dropText ?? ""; textFormat: Text.PlainText; font: Theme.typo.label; color: Theme.ink.secondary }
                        }
                        DropArea {
                            anchors.fill: parent
                            keys: ["text/uri-list"]
                            onEntered: screen.shredder.setDropTargeted(true)
                            onExited: screen.shredder.setDropTargeted(false)
                            onDropped: drop => {
                                screen.shredder.setDropTargeted(false)
                                screen.shredder.addUrls(drop.urls)
                                drop.accept()
                            }
                        }
                    }
                    Text {
                        objectName: "queueMessage"
                        Layout.fillWidth: true
                        visible: (screen.p.queueMessage ?? "") !== ""
                        text: screen.p.queueMessage ?? ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.typo.label
                        color: Theme.palette.warning
                        Accessible.name: screen.t.queueMessageAccessibilityLabel ?? ""
                    }
                }
            }

            // ---- Queue
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                EyebrowHeader { Layout.fillWidth: true; eyebrow: screen.t.queueEyebrow ?? ""; title: screen.p.queueTitle ?? "" }
                EmptyState {
                    Layout.fillWidth: true
                    visible: (screen.p.rowCount ?? 0) === 0
                    icon: "cross.case"
                    title: screen.t.emptyTitle ?? ""
                    detail: screen.t.emptyDetail ?? ""
                }
                Panel {
                    Layout.fillWidth: true
                    padded: false
                    visible: (screen.p.rowCount ?? 0) > 0
                    Column {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        Repeater {
                            model: screen.shredder ? screen.shredder.rows : null
                            delegate: Column {
                                id: rowSlot
                                required property var model
                                width: parent ? parent.width : 0
                                ShredQueueRow { width: rowSlot.width; row: rowSlot.model; shredder: screen.shredder }
                                Hairline { x: 16; width: rowSlot.width - 32; visible: rowSlot.model.showsDivider }
                            }
                        }
                    }
                }
            }

            // ---- Run
            Panel {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12
                    ColumnLayout {
                        objectName: "overallProgress"
                        Layout.fillWidth: true
                        visible: screen.p.showsProgress ?? false
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Text { text: screen.p.progressTitle ?? ""; textFormat: Text.PlainText; font: Theme.typo.labelStrong; color: Theme.ink.primary }
                            Item { Layout.fillWidth: true }
                            Text { text: screen.p.progressPercent ?? ""; textFormat: Text.PlainText; font: Theme.typo.labelStrong; color: Theme.ink.secondary }
                        }
                        ShredProgressBar {
                            id: overallBar
                            Layout.fillWidth: true
                            barHeight: 6
                            fillWidth: screen.shredder ? screen.shredder.fillWidth(screen.p.overallFraction ?? 0, width) : 0
                            Accessible.role: Accessible.ProgressBar
                            Accessible.name: screen.t.overallAccessibilityLabel ?? ""
                            Accessible.description: screen.p.progressAccessibilityValue ?? ""
                        }
                        Text { Layout.fillWidth: true; text: screen.p.progressFileName ?? ""; textFormat: Text.PlainText; elide: Text.ElideMiddle; font: Theme.typo.label; color: Theme.ink.tertiary }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        PrimaryButton {
                            objectName: "shredButton"
                            tone: "danger"
                            symbol: "cross.case"
                            text: screen.p.shredButtonText ?? ""
                            enabled: screen.p.shredEnabled ?? false
                            Accessible.name: screen.t.shredAccessibilityLabel ?? ""
                            Accessible.description: (screen.p.shredAccessibilityValue ?? "") + ". " + (screen.t.shredAccessibilityHint ?? "")
                            onClicked: screen.shredder.requestShred()
                        }
                        Text {
                            visible: screen.p.showsConfirmedSize ?? false
                            text: screen.p.confirmedSizeText ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.labelStrong
                            color: Theme.palette.danger
                            Accessible.name: screen.t.confirmedSizeAccessibilityLabel ?? ""
                        }
                        Item { Layout.fillWidth: true }
                        QuietButton {
                            objectName: "clearQueueButton"
                            visible: screen.p.showsClearQueue ?? false
                            text: screen.t.clearQueue ?? ""
                            Accessible.name: screen.t.clearQueueAccessibilityLabel ?? ""
                            onClicked: screen.shredder.clearQueue()
                        }
                    }
                }
            }

            // ---- Completion
            Panel {
                objectName: "completionSummary"
                Layout.fillWidth: true
                visible: screen.p.showsCompletion ?? false
                Accessible.role: Accessible.StaticText
                Accessible.name: screen.t.completionAccessibilityLabel ?? ""
                Accessible.description: screen.p.completionAccessibilityValue ?? ""
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    EyebrowHeader { Layout.fillWidth: true; eyebrow: screen.t.completionEyebrow ?? ""; title: screen.t.completionTitle ?? "" }
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: summaryRow.implicitHeight + 24
                        ContinuousShape { anchors.fill: parent; cornerRadius: 8; fillColor: Theme.surface.inset }
                        RowLayout {
                            id: summaryRow
                            x: 12; y: 12
                            width: parent.width - 24
                            spacing: 12
                            SymbolIcon { Layout.alignment: Qt.AlignTop; name: "checkmark.seal"; pointSize: 16; color: Theme.palette.brand; Accessible.ignored: true }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Text { Layout.fillWidth: true; text: screen.p.summaryText ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.body; color: Theme.ink.primary }
                                Text { Layout.fillWidth: true; text: screen.p.summaryCaveat ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.label; color: Theme.palette.warning }
                            }
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: picker
        objectName: "shredFilePicker"
        title: screen.t.pickerMessage ?? ""
        acceptLabel: screen.t.pickerPrompt ?? ""
        fileMode: FileDialog.OpenFiles
        // In the home, whichever button opened it (not the folder above it or the working folder).
        currentFolder: screen.shredder && screen.shredder.viewModel ? screen.shredder.viewModel.homeFolderUrl() : ""
        onAccepted: screen.shredder.addUrls(selectedFiles)
    }

    ConfirmationDialog {
        objectName: "shredAlert"
        pending: screen.p.alertOpen ?? false
        alertTitle: screen.p.alertTitle ?? ""
        alertMessage: screen.p.alertMessage ?? ""
        confirmTitle: screen.t.alertConfirm ?? ""
        cancelTitle: screen.t.alertCancel ?? ""
        onConfirmed: screen.shredder.startShred()
        onDismissed: if (screen.shredder) screen.shredder.dismissShredAlert()
    }
}
