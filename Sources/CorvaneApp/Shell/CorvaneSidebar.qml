import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The workspace's left column: wordmark, the scrolling navigation (Overview, Care, Workspace), the
// Settings row below it, and the footer with the appearance switcher and the health status. Rows,
// badges and the status come from the shell model; a row's click selects its module at once. The
// root view gives the column its width and background.
//
// Height: with room to spare every part keeps its full spacing. In a shorter window (down to the
// window's smallest height) the gaps, the captions and the rows give up part of their spacing
// together, so that every row still shows whole above the Settings row; only a column too short
// for all of them at their tightest scrolls its list, which ends at the Settings row.
ColumnLayout {
    id: sidebar
    objectName: "sidebar"
    spacing: 0

    // Space that gives way, down to `least`, when the column is short of room, and never grows.
    component Gap: Item {
        required property real full
        required property real least
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: full
        Layout.minimumHeight: least
        Layout.maximumHeight: full
    }

    component NavigationRow: SidebarItem {
        required property var entry
        objectName: "sidebarRow"
        title: entry.title
        symbol: entry.symbol
        badge: entry.badge
        isSelected: Shell.selectedModule === entry.module
        accent: (Theme.modules[entry.module] || Theme.modules.fallback).accent
        clickAction: function() { Shell.select(entry.module) }
    }

    // Wordmark
    Gap { full: 32; least: 16 }
    RowLayout {
        objectName: "wordmark"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 8
        spacing: 10
        BrandMarkTile { size: 30 }
        ColumnLayout {
            spacing: 0
            Text {
                text: "Corvane"
                textFormat: Text.PlainText
                font: Theme.typo.wordmark
                color: Theme.ink.primary
            }
            Text {
                text: Shell.wordmarkTagline
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
        Item { Layout.fillWidth: true }
    }

    // Navigation list
    Flickable {
        id: navigation
        objectName: "sidebarNavigation"
        Layout.fillWidth: true
        Layout.fillHeight: true
        // The list in full with eight points below its last row, or its rows at their tightest.
        // A layout's own minimum has no change signal; its implicit height changes with it.
        Layout.preferredHeight: navigationColumn.implicitHeight + 8
        Layout.minimumHeight: navigationColumn.implicitHeight > 0 ? navigationColumn.Layout.minimumHeight : 0
        contentWidth: width
        contentHeight: Math.max(navigationColumn.height, Math.min(navigationColumn.height + 8, height))
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: navigationColumn
            width: navigation.width
            // Never taller than the rows in full (the layout would spread them apart), never
            // shorter than at their tightest (they would run past its end).
            height: Math.max(Layout.minimumHeight, Math.min(implicitHeight, navigation.height - 8))
            spacing: 0
            Repeater {
                model: Shell.sidebarEntries
                delegate: Loader {
                    required property var modelData
                    // Gives way as its row or caption does, and never grows.
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: item ? item.leastHeight : 0
                    Layout.maximumHeight: implicitHeight
                    sourceComponent: modelData.kind === "section" ? sectionLabel : navigationRow
                    Component {
                        id: sectionLabel
                        SidebarSectionLabel { objectName: "sidebarSection"; title: modelData.title }
                    }
                    Component {
                        id: navigationRow
                        NavigationRow { entry: modelData }
                    }
                }
            }
        }
    }

    // Settings, kept below the list
    NavigationRow {
        objectName: "settingsRow"
        entry: Shell.settingsRow
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.bottomMargin: 8
    }

    // Footer
    ColumnLayout {
        objectName: "sidebarFooter"
        Layout.fillWidth: true
        spacing: 0

        Hairline {}
        Gap { full: 18; least: 12 }

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: switcher.implicitHeight + 6

            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 9
                fillColor: Theme.surface.control
                strokeColor: Theme.surface.hairline
                strokeWidth: 1
            }
            RowLayout {
                id: switcher
                objectName: "appearanceSwitcher"
                anchors.fill: parent
                anchors.margins: 3
                spacing: 2
                Repeater {
                    model: Theme.appearances
                    delegate: T.Button {
                        id: segment
                        required property var modelData
                        readonly property bool selectedSegment: Preferences.appearance === modelData.rawValue
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        topPadding: 5
                        bottomPadding: 5
                        implicitHeight: implicitContentHeight + topPadding + bottomPadding
                        hoverEnabled: true
                        onClicked: Preferences.appearance = modelData.rawValue
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.title + " appearance"
                        Accessible.checkable: true
                        Accessible.checked: selectedSegment
                        background: ContinuousShape {
                            cornerRadius: 7
                            fillColor: segment.selectedSegment ? Theme.surface.controlHover : "transparent"
                            // Inside the segment: the segments and the switcher's edge leave no room outside.
                            FocusRing {
                                shown: segment.visualFocus
                                controlRadius: 6
                                anchors.margins: 1
                                cornerRadius: 6
                            }
                        }
                        contentItem: Item {
                            implicitHeight: segmentRow.implicitHeight
                            implicitWidth: segmentRow.implicitWidth
                            RowLayout {
                                id: segmentRow
                                anchors.centerIn: parent
                                spacing: 4
                                SymbolIcon {
                                    name: segment.modelData.symbol
                                    pointSize: 9
                                    weight: Font.Medium
                                    color: segment.selectedSegment ? Theme.ink.primary : Theme.ink.tertiary
                                }
                                Text {
                                    text: segment.modelData.title
                                    textFormat: Text.PlainText
                                    font: Theme.typo.label
                                    color: segment.selectedSegment ? Theme.ink.primary : Theme.ink.tertiary
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }
        }

        Gap { full: 18; least: 12 }
        RowLayout {
            objectName: "footerStatus"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            Rectangle {
                objectName: "footerDot"
                Layout.preferredWidth: 8
                Layout.preferredHeight: 8
                radius: 4
                color: Theme[Shell.footerDotGroup][Shell.footerDotName]
            }
            Text {
                objectName: "footerLabel"
                text: Shell.footerLabel
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.primary
            }
            Text {
                objectName: "footerValue"
                text: Shell.footerValue
                textFormat: Text.PlainText
                font: Theme.typo.monoStrong
                color: Theme.ink.secondary
            }
            Item { Layout.fillWidth: true }
        }
        Gap { full: 12; least: 8 }
    }
}
