import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The apps module's applications section: the header with Refresh, then the loading panel, the
// empty state, or the search row above the tile grid (or the no-match state) and the selected
// application's panel. Everything shown is `inventory.presentation`; the search text and the
// selection live in `inventory`, made for this section by the screens' objects.
ColumnLayout {
    id: root

    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var inventory: screens ? screens.makeAppInventoryModel() : null
    readonly property var presentation: inventory ? inventory.presentation : ({})
    readonly property string sectionState: presentation.state ?? "empty"
    readonly property var tiles: presentation.tiles ?? []
    readonly property var panel: presentation.panel ?? ({})
    readonly property color accent: (Theme.modules["apps"] ?? Theme.modules.fallback).accent

    objectName: "appInventorySection"
    Layout.fillWidth: true
    spacing: 12

    // The section keeps a default selection while it is on screen.
    Binding {
        target: root.inventory
        property: "active"
        value: root.visible
        when: root.inventory !== null
    }

    EyebrowHeader {
        eyebrow: root.presentation.eyebrow ?? ""
        title: root.presentation.title ?? ""
        trailing: Component {
            QuietButton {
                objectName: "appInventoryRefresh"
                text: root.presentation.refreshTitle ?? ""
                enabled: root.presentation.refreshEnabled ?? false
                Accessible.name: root.presentation.refreshAccessibilityLabel ?? ""
                onClicked: root.inventory.loadInstalledApps()
            }
        }
    }

    // ---- The last uninstall's sentence (what moved), or the review being prepared
    Text {
        objectName: "appUninstallStatus"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.presentation.uninstallStatusText ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.body
        color: Theme.ink.secondary
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // ---- Reading the inventory
    Panel {
        objectName: "appInventoryLoading"
        Layout.fillWidth: true
        visible: root.sectionState === "loading"
        padded: false
        implicitHeight: loadingRow.implicitHeight + 32
        Accessible.role: Accessible.StaticText
        Accessible.name: root.presentation.loadingAccessibilityLabel ?? ""
        RowLayout {
            id: loadingRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            BusyIndicator {
                size: 16
                running: parent.visible
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: root.presentation.loadingText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.body
                color: Theme.ink.secondary
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }

    // ---- Nothing read yet
    EmptyState {
        objectName: "appInventoryEmpty"
        visible: root.sectionState === "empty"
        icon: root.presentation.emptySymbol ?? ""
        title: root.presentation.emptyTitle ?? ""
        detail: root.presentation.emptyDetail ?? ""
        actionTitle: root.presentation.emptyActionTitle ?? ""
        action: function() { root.inventory.loadInstalledApps() }
    }

    // ---- Search row
    RowLayout {
        objectName: "appInventorySearchRow"
        Layout.fillWidth: true
        visible: root.sectionState === "browsing" || root.sectionState === "noMatch"
        spacing: 12
        TextInputField {
            objectName: "appInventorySearch"
            readonly property bool findTarget: true
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            Layout.preferredHeight: 30
            symbol: "magnifyingglass"
            placeholder: root.presentation.searchPlaceholder ?? ""
            clearable: root.presentation.showsClearButton ?? false
            clearAccessibleName: root.presentation.clearAccessibilityLabel ?? ""
            text: root.inventory ? root.inventory.query : ""
            onEdited: (text) => { if (root.inventory) root.inventory.query = text }
        }
        Text {
            objectName: "appInventoryCount"
            text: root.presentation.countText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.tertiary
        }
        RowLayout {
            visible: root.presentation.showsMeasuring ?? false
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: root.presentation.measuringAccessibilityLabel ?? ""
            BusyIndicator {
                size: 10
                running: parent.visible
                Accessible.ignored: true
            }
            Text {
                text: root.presentation.measuringText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                Accessible.ignored: true
            }
        }
        Item { Layout.fillWidth: true }
    }

    // ---- The search hides every application
    EmptyState {
        objectName: "appInventoryNoMatch"
        visible: root.sectionState === "noMatch"
        icon: root.presentation.emptySymbol ?? ""
        title: root.presentation.emptyTitle ?? ""
        detail: root.presentation.emptyDetail ?? ""
        actionTitle: root.presentation.emptyActionTitle ?? ""
        action: function() { root.inventory.clearQuery() }
    }

    // ---- Tiles and the selected application's panel
    RowLayout {
        objectName: "appInventoryBrowser"
        Layout.fillWidth: true
        visible: root.sectionState === "browsing"
        spacing: 16

        GridView {
            id: grid
            objectName: "appInventoryGrid"
            readonly property int columns: Math.max(1, Math.floor((width - 2 + 8) / (160 + 8)))

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: 430
            clip: true
            rightMargin: 2
            cellWidth: Math.floor((width - 2) / columns)
            cellHeight: Math.max(104, 42 + 14 + 20 + nameMetrics.height + sizeMetrics.height) + 8
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: root.presentation.listAccessibilityLabel ?? ""
            T.ScrollBar.vertical: T.ScrollBar {
                visible: grid.contentHeight > grid.height
                policy: T.ScrollBar.AlwaysOn
                implicitWidth: Theme.space.s
                contentItem: Rectangle {
                    radius: width / 2
                    color: Theme.ink.quaternary
                }
            }
            Component.onCompleted: model = root.tiles

            // Tiles published again (a size measured) replace the model, which would send the grid
            // back to its top: it keeps where the user scrolled to instead.
            function showTiles() {
                const kept = contentY
                model = root.tiles
                forceLayout()
                contentY = Math.max(0, Math.min(kept, contentHeight - height))
            }

            delegate: Item {
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight
                AppInventoryTile {
                    objectName: "appTile_" + modelData.path
                    width: parent.width - 8
                    height: parent.height - 8
                    tile: modelData
                    accent: root.accent
                    accessibilityHint: root.presentation.tileAccessibilityHint ?? ""
                    onPressed: root.inventory.select(modelData.path)
                }
            }
        }
        AppInventoryPanel {
            objectName: "appInventoryPanel"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 320
            Layout.preferredHeight: 430
            visible: (root.panel.path ?? "") !== ""
            panel: root.panel
            onUninstallRequested: root.inventory.requestUninstall()
        }
    }

    onTilesChanged: grid.showTiles()

    FontMetrics {
        id: nameMetrics
        font: Theme.typo.labelStrong
    }
    FontMetrics {
        id: sizeMetrics
        font: Theme.typo.mono
    }
}
