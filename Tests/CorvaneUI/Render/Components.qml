import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Headers, stats, pills, buttons, cards, mosaics, module tiles, sidebar rows, empty state, size bar.
Rectangle {
    id: root
    width: 1200
    height: column.implicitHeight + 48
    color: Theme.surface.canvas

    ColumnLayout {
        id: column
        x: 24; y: 24
        width: root.width - 48
        spacing: 22

        EyebrowHeader {
            objectName: "header"
            eyebrow: "CARE OVERVIEW"
            title: "Everything Corvane found on this computer"
            trailing: Component { Pill { text: "3 findings"; tone: "brand" } }
        }
        InlineSectionTitle { objectName: "inlineTitle"; title: "Recent activity"; detail: "Last 7 days" }

        StatStrip {
            objectName: "statStrip"
            items: [
                { label: "RECLAIMABLE", value: "12.4 GB", detail: "Caches, logs and leftovers", tone: "brand" },
                { label: "RISKY ITEMS", value: "2", detail: "Review before cleaning", tone: "danger" },
                { label: "STARTUP ITEMS", value: "14", tone: "energy" },
                { label: "LAST SCAN", value: "Today", detail: "", tone: "neutral" }
            ]
        }
        RowLayout {
            spacing: 24
            Stat { objectName: "statNoDetail"; Layout.preferredWidth: 120; label: "SWAP"; value: "1.2 GB"; tone: "energy" }
            Stat { objectName: "statLong"; Layout.preferredWidth: 120; label: "TOTAL"; value: "123,456,789 bytes"; detail: "in 4 folders" }
            Stat { Layout.preferredWidth: 160; label: "HEALTH"; value: "92"; detail: "Healthy"; tone: "brand" }
        }

        RowLayout {
            spacing: 8
            Pill { text: "Neutral"; tone: "neutral" }
            Pill { objectName: "pillSoft"; text: "Soft"; tone: "soft" }
            Pill { text: "Safe to clean"; tone: "brand" }
            Pill { text: "Review"; tone: "energy" }
            Pill { text: "High risk"; tone: "danger" }
            Item { Layout.preferredWidth: 24 }
            PrimaryButton { objectName: "primaryBrand"; text: "Clean safe items"; tone: "brand" }
            PrimaryButton { text: "Pause"; tone: "energy" }
            PrimaryButton { text: "Shred"; tone: "danger" }
            PrimaryButton { objectName: "primaryDisabled"; text: "Disabled"; enabled: false }
            GhostButton { objectName: "ghost"; text: "Review & clean" }
            QuietButton { objectName: "quiet"; text: "Dismiss" }
        }

        RowLayout {
            spacing: 16
            MosaicCard {
                objectName: "interactiveCard"
                accent: Theme.palette.purple
                interactive: true
                Layout.preferredWidth: 260
                Layout.preferredHeight: 120
                ColumnLayout {
                    anchors.fill: parent; anchors.margins: 16; spacing: 6
                    Text { text: "Interactive card"; font: Theme.typo.section; color: Theme.ink.primary }
                    Text { text: "Hover lifts it and brightens the glow."; font: Theme.typo.body; color: Theme.ink.secondary; wrapMode: Text.Wrap; Layout.fillWidth: true }
                    Item { Layout.fillHeight: true }
                }
            }
            MosaicCard {
                objectName: "staticCard"
                accent: Theme.palette.sky
                Layout.preferredWidth: 260
                Layout.preferredHeight: 120
                Rectangle { x: -10; y: 60; width: 120; height: 80; color: Theme.palette.sky } // reaches the edge
                Text { x: 130; y: 16; text: "Clipped content"; font: Theme.typo.label; color: Theme.ink.secondary }
            }
            ColumnLayout {
                spacing: 12
                RowLayout {
                    spacing: 14
                    ModuleIconTile { objectName: "tile20"; module: "clean"; size: 20 }
                    ModuleIconTile { module: "guardModule"; size: 28 }
                    ModuleIconTile { module: "apps"; size: 28 }
                    ModuleIconTile { module: "files"; size: 28 }
                    ModuleIconTile { module: "storageMap"; size: 28 }
                    ModuleIconTile { module: "cloud"; size: 28 }
                    ModuleIconTile { objectName: "tile50"; module: "vellScan"; size: 50 }
                }
                RowLayout {
                    spacing: 14
                    ModuleIconTile { module: "localAI"; size: 28 }
                    ModuleIconTile { module: "siliconHealth"; size: 28 }
                    ModuleIconTile { module: "monitor"; size: 28 }
                    ModuleIconTile { module: "shredder"; size: 28 }
                    ModuleIconTile { module: "tune"; size: 28 }
                    ModuleIconTile { module: "clean"; icon: "trash"; size: 28 }
                }
            }
        }

        MetricMosaicStrip {
            objectName: "mosaic"
            items: [
                { label: "STORAGE", value: "412 GB free", detail: "of 1 TB", icon: "internaldrive", accent: Theme.palette.blue },
                { label: "MEMORY", value: "61%", detail: "Pressure normal", icon: "memorychip", accent: Theme.palette.mint },
                { label: "RECLAIMABLE", value: "12,345,678,901 bytes", detail: "A very long detail line that will surely be cut at its end", icon: "sparkles", accent: Theme.palette.brand },
                { label: "THREATS", value: "0", detail: "", icon: "shield", accent: Theme.palette.purple }
            ]
        }

        RowLayout {
            spacing: 24
            Rectangle {
                Layout.preferredWidth: 240
                Layout.preferredHeight: sidebar.implicitHeight + 16
                color: Theme.surface.sidebar
                radius: 10
                ColumnLayout {
                    id: sidebar
                    x: 8; y: 4; width: 224
                    spacing: 2
                    SidebarSectionLabel { title: "Overview" }
                    SidebarItem { objectName: "rowSelected"; title: "Ridev Edoz"; symbol: "speedometer"; isSelected: true; badge: "12"; accent: Theme.palette.brand }
                    SidebarItem { objectName: "rowPlain"; title: "VellScan"; symbol: "bolt.circle.fill"; accent: Theme.palette.brand }
                    SidebarSectionLabel { title: "Care" }
                    SidebarItem { objectName: "rowBadge"; title: "Guard"; symbol: "shield"; badge: "3"; accent: Theme.palette.purple }
                    SidebarItem { title: "Files"; symbol: "doc.on.doc"; accent: Theme.palette.blue }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 16
                EmptyState {
                    objectName: "emptyWithAction"
                    icon: "sparkles"
                    title: "Nothing to clean yet"
                    detail: "Run a scan to find caches, logs and leftovers that are safe to remove. This explanation is long on purpose, so it wraps inside its column instead of being cut off."
                    actionTitle: "Run VellScan"
                    action: function () {}
                }
                EmptyState {
                    objectName: "emptyNoAction"
                    icon: "tray"
                    title: "No findings"
                    detail: "The title is given without an action."
                    actionTitle: "Ignored"
                }
            }
        }

        ColumnLayout {
            spacing: 10
            TreemapBar {
                objectName: "treemapTwo"
                Layout.preferredWidth: 200
                Layout.preferredHeight: 36
                segments: [{ label: "a", weight: 3, tone: Theme.palette.brand }, { label: "b", weight: 1, tone: Theme.palette.sky }]
            }
            TreemapBar {
                objectName: "treemapSeven"
                Layout.preferredWidth: 600
                Layout.preferredHeight: 42
                segments: [
                    { label: "Applications", weight: 40, tone: Theme.palette.blue },
                    { label: "Documents", weight: 25, tone: Theme.palette.brand },
                    { label: "Caches", weight: 12.5, tone: Theme.palette.amber },
                    { label: "Photos", weight: 10, tone: Theme.palette.pink },
                    { label: "Models", weight: 7, tone: Theme.palette.violet },
                    { label: "Logs", weight: 4, tone: Theme.palette.coral },
                    { label: "Other", weight: 1.5, tone: Theme.palette.mint }
                ]
            }
            TreemapBar { objectName: "treemapEmpty"; Layout.preferredWidth: 200; Layout.preferredHeight: 36; segments: [] }
        }
    }
}
