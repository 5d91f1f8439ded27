import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The storage map of one folder: the size legend and the style and rebuild controls, then the
// building state, the not-built state, or the breadcrumbs above the graphic (treemap or sunburst,
// drawn in C++) beside the synchronized list, and the selection footer. Every text, colour and
// enabled state comes from the view's own StorageMapViewController; this file lays them out and
// passes clicks and the pointer to it. It reads sizes only and changes no file.
ColumnLayout {
    id: view
    objectName: "storageMapView"

    // The central view model (its locale, the module's findings and the footer's hand-offs).
    property var viewModel: null
    property string module: "storageMap"
    // The folder to map; empty: the home folder.
    property string scanRoot: ""
    readonly property alias controller: mapState
    readonly property var presentation: mapState.presentation
    readonly property var footer: mapState.footer

    Layout.fillWidth: true
    spacing: 12

    function rgba(c) { return c ? Qt.rgba(c.r, c.g, c.b, c.a) : "transparent" }

    StorageMapViewController {
        id: mapState
        viewModel: view.viewModel
        module: view.module
        scanRoot: view.scanRoot
        dark: Theme.dark
    }

    Component.onCompleted: mapState.appear()

    // Activating an item or the centre may rebuild the graphic (a drill, going up) and take the
    // focused item with it: the focus then moves to the first item of the folder shown.
    function activateItem(path) {
        mapState.activateItem(path)
        Qt.callLater(keepGraphicFocus)
    }
    function activateCentre() {
        mapState.activateCentre()
        Qt.callLater(keepGraphicFocus)
    }
    function keepGraphicFocus() {
        if (centreTarget.activeFocus) return
        for (let i = 0; i < accessibleItems.count; ++i) {
            if (accessibleItems.itemAt(i).activeFocus) return
        }
        const first = accessibleItems.count > 0 ? accessibleItems.itemAt(0) : null
        if (first) first.forceActiveFocus(Qt.TabFocusReason)
    }

    // One focusable, accessible place of the graphic; the pointer reaches the drawing beneath.
    component MapFocusTarget: ButtonArea {
        id: target
        property string path

        takesPointer: false
        focusRingInside: true
        focusRingRadius: 2
        onActiveFocusChanged: {
            if (activeFocus) mapState.hover(path)
            else if (mapState.hoveredPath === path) mapState.hover("")
        }
    }

    // A quiet button that shows a symbol and, when given, a title.
    component SymbolButton: QuietButton {
        id: symbolButton
        property string symbol
        property real symbolSize: 13
        contentItem: Row {
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: symbolButton.symbol
                pointSize: symbolButton.symbolSize
                color: Theme.ink.primary
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: symbolButton.text.length > 0
                text: symbolButton.text
                textFormat: Text.PlainText
                font: Theme.typo.control
                color: Theme.ink.primary
            }
        }
    }

    // ---- Header: legend, style picker, rebuild
    RowLayout {
        objectName: "storageMapHeader"
        Layout.fillWidth: true
        spacing: 12

        Row {
            objectName: "storageMapLegend"
            spacing: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: "Color legend"
            Accessible.description: view.presentation.legendAccessibilityValue ?? ""
            Repeater {
                model: view.presentation.legend ?? []
                Row {
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 3
                        color: view.rgba(modelData.color)
                        border.width: 1
                        border.color: Theme.surface.hairlineStrong
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                        Accessible.ignored: true
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 12
        }
        RowLayout {
            spacing: 8
            SegmentedPicker {
                objectName: "storageMapStylePicker"
                Layout.preferredWidth: 190
                options: view.presentation.styleOptions ?? []
                currentValue: mapState.graphicStyle
                accessibleName: "Graphic style"
                accessibleHint: "Switches between the squarified treemap and the radial sunburst."
                onActivated: value => mapState.graphicStyle = value
            }
            SymbolButton {
                objectName: "storageMapRebuild"
                symbol: "arrow.triangle.2.circlepath"
                enabled: view.presentation.rebuildEnabled ?? true
                Accessible.name: "Rebuild size map"
                Accessible.description: "Re-reads the folder tree. This is read-only and changes nothing on disk."
                onClicked: mapState.buildTree(true)
            }
        }
    }

    // ---- Building
    Item {
        objectName: "storageMapBuilding"
        visible: view.presentation.phase === "building"
        Layout.fillWidth: true
        Layout.preferredHeight: 300
        Accessible.role: Accessible.StaticText
        Accessible.name: "Building the storage size map"
        Accessible.description: "Read-only. Corvane walks sizes only; nothing is modified."
        Column {
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 32
                running: parent.parent.visible
                scale: 0.8
                Accessible.ignored: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Reading the folder tree\u2026"
                textFormat: Text.PlainText
                font: Theme.typo.body
                color: Theme.ink.secondary
                Accessible.ignored: true
            }
        }
    }

    // ---- Not built
    EmptyState {
        objectName: "storageMapEmpty"
        visible: view.presentation.phase === "notBuilt"
        icon: "square.grid.3x3"
        title: "No visual map yet"
        detail: view.presentation.emptyDetail ?? ""
        actionTitle: "Build size map"
        action: () => mapState.buildTree(false)
    }

    // ---- Built: breadcrumbs
    RowLayout {
        objectName: "storageMapBreadcrumbs"
        visible: view.presentation.phase === "built"
        Layout.fillWidth: true
        spacing: 4

        SymbolButton {
            objectName: "storageMapBack"
            symbol: "chevron.left"
            symbolSize: 12
            enabled: view.presentation.backEnabled ?? false
            Accessible.name: "Go back"
            Accessible.description: "Returns to the previous folder in the map."
            onClicked: mapState.goBack()
        }
        Repeater {
            model: view.presentation.crumbs ?? []
            RowLayout {
                spacing: 4
                Layout.fillWidth: false
                SymbolIcon {
                    visible: index > 0
                    name: "chevron.right"
                    pointSize: 9
                    color: Theme.ink.quaternary
                    Accessible.ignored: true
                }
                QuietButton {
                    objectName: "storageMapCrumb_" + index
                    Layout.maximumWidth: 200
                    enabled: !modelData.current
                    opacity: 1
                    Accessible.name: modelData.accessibilityLabel
                    onClicked: mapState.navigateTo(modelData.path)
                    contentItem: Text {
                        text: modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font: modelData.current ? Theme.typo.labelStrong : Theme.typo.label
                        color: modelData.current ? Theme.ink.primary : Theme.ink.secondary
                    }
                }
            }
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "storageMapTotal"
            text: view.presentation.totalSizeText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.secondary
            Accessible.name: view.presentation.totalAccessibilityLabel ?? ""
        }
    }

    // ---- Built: graphic beside the list
    RowLayout {
        visible: view.presentation.phase === "built"
        Layout.fillWidth: true
        spacing: 12

        Item {
            objectName: "storageMapGraphicArea"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: 380
            Accessible.role: Accessible.Graphic
            Accessible.name: view.presentation.accessibilitySummary ?? ""

            Item {
                anchors.fill: parent
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
                layer.samples: 4
                layer.effect: ClipMask { cornerRadius: 10 }

                Rectangle {
                    anchors.fill: parent
                    color: Theme.surface.inset
                }
                StorageMapGraphicView {
                    id: graphic
                    objectName: "storageMapGraphic"
                    anchors.fill: parent
                    visible: view.presentation.hasVisibleChildren ?? false
                    controller: mapState
                }
                Repeater {
                    model: graphic.visible ? mapState.graphicLabels : []
                    Column {
                        readonly property bool tile: modelData.tile
                        x: tile ? modelData.x : modelData.x - width / 2
                        y: tile ? modelData.y : modelData.y - height / 2
                        width: modelData.width
                        spacing: 1
                        Text {
                            width: parent.width
                            horizontalAlignment: parent.tile ? Text.AlignLeft : Text.AlignHCenter
                            text: modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font: Theme.typo.label
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: Theme.typo.label.pointSize * 0.85
                            color: Theme.ink.primary
                        }
                        Text {
                            visible: modelData.showsSize
                            width: parent.width
                            text: modelData.sizeText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.typo.label
                            color: Theme.ink.secondary
                        }
                    }
                }
                Column {
                    readonly property var centre: mapState.graphicCentre
                    visible: graphic.visible && (centre.present ?? false)
                    width: (centre.diameter ?? 0) * 0.9
                    x: (centre.x ?? 0) - width / 2
                    y: (centre.y ?? 0) - height / 2
                    spacing: 1
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: parent.centre.name ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font: Theme.typo.labelStrong
                        color: Theme.ink.primary
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: parent.centre.sizeText ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                    }
                }
                // Each tile or slice and the sunburst's centre as the keyboard and a screen reader
                // meet them: the rectangle around the drawn shape, over the drawing, taking no
                // pointer input. Return, Enter or Space (or a screen reader's press) does what a
                // click does; the focused item shows a focus ring and lights up like the pointer.
                Repeater {
                    id: accessibleItems
                    model: graphic.visible ? mapState.graphicItems : []
                    MapFocusTarget {
                        required property var modelData
                        required property int index
                        objectName: "storageMapItem_" + index
                        x: modelData.x
                        y: modelData.y
                        width: modelData.width
                        height: modelData.height
                        path: modelData.path
                        Accessible.name: modelData.accessibilityLabel
                        Accessible.description: modelData.accessibilityHint
                        onActivated: view.activateItem(modelData.path)
                    }
                }
                MapFocusTarget {
                    id: centreTarget
                    readonly property var centre: mapState.graphicCentre
                    objectName: "storageMapCentre"
                    visible: graphic.visible && (centre.present ?? false)
                    width: centre.diameter ?? 0
                    height: width
                    x: (centre.x ?? 0) - width / 2
                    y: (centre.y ?? 0) - height / 2
                    focusRingRadius: width / 2
                    path: centre.path ?? ""
                    Accessible.name: centre.accessibilityLabel ?? ""
                    onActivated: view.activateCentre()
                }
                EmptyState {
                    objectName: "storageMapNothingToDraw"
                    anchors.fill: parent
                    visible: !graphic.visible
                    icon: "folder"
                    title: "Nothing to draw here"
                    detail: "No readable children at this depth \u2014 use the breadcrumbs to go back up."
                }
            }
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 10
                fillColor: "transparent"
                strokeColor: Theme.surface.hairline
                strokeWidth: 1
            }
        }

        // ---- The synchronized list
        Item {
            objectName: "storageMapList"
            Layout.preferredWidth: 250
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: 380
            Accessible.role: Accessible.List
            Accessible.name: view.presentation.listAccessibilityLabel ?? ""

            Item {
                anchors.fill: parent
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
                layer.effect: ClipMask { cornerRadius: 10 }
                Rectangle {
                    anchors.fill: parent
                    color: Theme.surface.panel
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 0
                    Text {
                        Layout.bottomMargin: 8
                        text: "Contents"
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                        Accessible.role: Accessible.Heading
                    }
                    ListView {
                        id: rows
                        objectName: "storageMapRows"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: mapState.rows
                        delegate: Column {
                            id: entry
                            required property var modelData
                            required property int index
                            readonly property bool selected: mapState.selectedPath === modelData.path
                            readonly property bool hovered: mapState.hoveredPath === modelData.path
                            width: ListView.view.width
                            Hairline {
                                visible: entry.index > 0
                                width: parent.width
                            }
                            HoverLift {
                                width: parent.width
                                height: rowBody.implicitHeight
                                liftScale: Theme.reduceMotion ? 1 : 1.005
                                lift: 0
                                tint: Theme.palette.brand
                                Rectangle {
                                    id: rowBody
                                    objectName: "storageMapRow_" + entry.index
                                    anchors.fill: parent
                                    implicitHeight: rowLine.implicitHeight + 16
                                    radius: 6
                                    color: entry.selected ? Theme.palette.brandSoft
                                           : entry.hovered ? Theme.surface.controlHover : "transparent"
                                    Accessible.role: Accessible.Button
                                    Accessible.name: entry.modelData.accessibilityLabel
                                    Accessible.description: "Selects this item and highlights it in the graphic. Double-click drills into folders."
                                    Accessible.selected: entry.selected
                                    RowLayout {
                                        id: rowLine
                                        anchors.fill: parent
                                        anchors.margins: 8
                                        spacing: 8
                                        SymbolIcon {
                                            name: entry.modelData.isDirectory ? "folder.fill" : "doc.fill"
                                            pointSize: 10
                                            color: entry.modelData.isAggregate
                                                   ? Theme.ink.tertiary
                                                   : (Theme.modules[view.module] ?? Theme.modules.fallback).accent
                                            Accessible.ignored: true
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 1
                                            Text {
                                                Layout.fillWidth: true
                                                text: entry.modelData.name
                                                textFormat: Text.PlainText
                                                elide: Text.ElideMiddle
                                                maximumLineCount: 1
                                                font: Theme.typo.body
                                                color: Theme.ink.primary
                                            }
                                            Text {
                                                Layout.fillWidth: true
                                                text: entry.modelData.detail
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                font: Theme.typo.label
                                                color: Theme.ink.secondary
                                            }
                                        }
                                        SymbolIcon {
                                            visible: entry.selected
                                            name: "checkmark.circle.fill"
                                            pointSize: 12
                                            color: Theme.palette.brand
                                            Accessible.ignored: true
                                        }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        onEntered: mapState.hover(entry.modelData.path)
                                        onExited: mapState.hover("")
                                        onClicked: mapState.selectRow(entry.modelData.path)
                                        onDoubleClicked: mapState.drillRow(entry.modelData.path, entry.modelData.isDirectory,
                                                                        entry.modelData.isAggregate)
                                    }
                                }
                            }
                        }
                    }
                }
                // The scroll indicator, shown while the rows are taller than the list.
                Rectangle {
                    visible: rows.visibleArea.heightRatio < 1
                    anchors.right: parent.right
                    anchors.rightMargin: 3
                    y: rows.y + 12 + rows.visibleArea.yPosition * rows.height
                    width: 4
                    height: Math.max(20, rows.visibleArea.heightRatio * rows.height)
                    radius: 2
                    color: Theme.withOpacity(Theme.ink.primary, 0.22)
                    Accessible.ignored: true
                }
            }
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 10
                fillColor: "transparent"
                strokeColor: Theme.surface.hairline
                strokeWidth: 1
            }
        }
    }

    // ---- Built: the selection footer
    Item {
        objectName: "storageMapFooter"
        visible: view.presentation.phase === "built"
        Layout.fillWidth: true
        implicitHeight: footerColumn.implicitHeight + 24
        Accessible.role: Accessible.Grouping
        Accessible.name: "Selection and review actions"

        Item {
            anchors.fill: parent
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
            layer.effect: ClipMask { cornerRadius: 10 }
            Rectangle {
                anchors.fill: parent
                color: Theme.surface.control
            }
        }
        ColumnLayout {
            id: footerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8

            Text {
                objectName: "storageMapPrompt"
                visible: !(view.footer.hasSelection ?? false)
                text: view.footer.prompt ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                Accessible.description: view.footer.promptHint ?? ""
            }
            RowLayout {
                visible: view.footer.hasSelection ?? false
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: view.footer.name ?? ""
                    Accessible.description: view.footer.selectionAccessibilityValue ?? ""
                    Text {
                        objectName: "storageMapSelectionSize"
                        text: view.footer.sizeText ?? ""
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font: Theme.typo.mosaicMetric
                        color: Theme.ink.primary
                        Accessible.ignored: true
                    }
                    Text {
                        objectName: "storageMapSelectionName"
                        Layout.fillWidth: true
                        text: view.footer.name ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        Accessible.ignored: true
                    }
                }
                SymbolButton {
                    objectName: "storageMapReveal"
                    symbol: "magnifyingglass"
                    text: view.footer.revealTitle ?? ""
                    Accessible.name: view.footer.revealAccessibilityLabel ?? ""
                    Accessible.description: view.footer.revealHint ?? ""
                    onClicked: mapState.revealSelection()
                }
                PrimaryButton {
                    id: review
                    objectName: "storageMapReview"
                    tone: "energy"
                    text: view.footer.reviewTitle ?? ""
                    enabled: view.footer.reviewEnabled ?? false
                    Accessible.name: view.footer.reviewAccessibilityLabel ?? ""
                    // Its value (the size, or why it is blocked) before its hint.
                    Accessible.description: Metrics.controlAccessibleDescription(view.footer.reviewAccessibilityValue ?? "",
                                                                                 view.footer.reviewHint ?? "")
                    onClicked: mapState.requestReviewOfSelection()
                    contentItem: Row {
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checklist"
                            pointSize: 13
                            color: Theme[review.look.label.group][review.look.label.name]
                            Accessible.ignored: true
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: review.text
                            textFormat: Text.PlainText
                            font: review.font
                            color: Theme[review.look.label.group][review.look.label.name]
                        }
                    }
                }
            }
            Text {
                objectName: "storageMapBlocked"
                visible: (view.footer.hasSelection ?? false) && (view.footer.blockedText ?? "").length > 0
                Layout.fillWidth: true
                text: view.footer.blockedText ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.typo.label
                color: Theme.palette.danger
            }
            Text {
                objectName: "storageMapStatus"
                visible: (view.footer.statusMessage ?? "").length > 0
                Layout.fillWidth: true
                text: view.footer.statusMessage ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.typo.label
                color: Theme.ink.secondary
            }
        }
    }
}
