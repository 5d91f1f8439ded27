import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The workspace's left column: wordmark, the scrolling navigation (Overview, Care, Workspace), the
// Settings row below it, and the footer with the appearance switcher and the health status. Rows,
// badges and the status come from the shell model; a row's click selects its module at once. The
// root view gives the column its width and background.
ColumnLayout {
    id: sidebar
    objectName: "sidebar"
    spacing: 0

    component NavigationRow: SidebarItem {
        required property var entry
        title: entry.title
        symbol: entry.symbol
        badge: entry.badge
        isSelected: Shell.selectedModule === entry.module
        accent: (Theme.modules[entry.module] || Theme.modules.fallback).accent
        clickAction: function() { Shell.select(entry.module) }
    }

    // Wordmark
    RowLayout {
        objectName: "wordmark"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 32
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
        Layout.minimumHeight: 0
        contentWidth: width
        contentHeight: navigationColumn.implicitHeight + 8
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: navigationColumn
            width: navigation.width
            spacing: 0
            Repeater {
                model: Shell.sidebarEntries
                delegate: Loader {
                    required property var modelData
                    Layout.fillWidth: true
                    sourceComponent: modelData.kind === "section" ? sectionLabel : navigationRow
                    Component {
                        id: sectionLabel
                        SidebarSectionLabel { title: modelData.title }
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
        spacing: 6

        Hairline {}

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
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

        RowLayout {
            objectName: "footerStatus"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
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
    }
}
