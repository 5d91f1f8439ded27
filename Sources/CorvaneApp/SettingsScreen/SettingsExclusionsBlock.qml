import QtQuick
import QtQuick.Layouts
import Corvane.UI

// What scans may report: the scan-scope summary with its presets and the category chips (behind a
// disclosure that starts collapsed each time the block is made), the cloud-provider chips, and the
// four list editors. Every control edits the settings copy only.
SettingsBlock {
    id: block

    property var exclusions: ({})
    property var viewModel: null
    // Screens (or the tests' stand-in), which takes the two presets.
    property var screens: null
    // View state only: never saved.
    property bool showAdvancedCategories: false
    readonly property var fieldProperties: ({
        "excludedPaths": "newExcludedPath",
        "excludedAppBundleIdentifiers": "newExcludedAppBundleIdentifier",
        "ignoredCandidateKeys": "newIgnoredCandidateKey",
        "ignoredGroupKeys": "newIgnoredGroupKey"
    })

    objectName: "settingsExclusions"
    header: exclusions.header ?? ({})
    accent: Theme.palette.violet
    cardSpacing: 16
    cardTopPadding: 16
    cardBottomPadding: 16

    // The scan-scope summary.
    Item {
        objectName: "scanScopeSummary"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: scope.implicitHeight + 24

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 10
            fillColor: Theme.surface.control
        }
        ColumnLayout {
            id: scope
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ModuleIconTile {
                    module: "vellScan"
                    icon: "line.3.horizontal.decrease.circle"
                    size: 38
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: block.exclusions.scopeTitle ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                    }
                    Text {
                        objectName: "scanScopeCount"
                        Layout.fillWidth: true
                        text: block.exclusions.scopeCount ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                GhostButton {
                    objectName: "enableAllCategories"
                    text: block.exclusions.enableAll ? block.exclusions.enableAll.title : ""
                    Accessible.name: block.exclusions.enableAll ? block.exclusions.enableAll.accessibilityLabel : ""
                    Accessible.description: block.exclusions.enableAll ? block.exclusions.enableAll.accessibilityHint : ""
                    onClicked: if (block.screens) block.screens.setScanCategoryPreset("all")
                }
                QuietButton {
                    objectName: "essentialCategories"
                    text: block.exclusions.essentials ? block.exclusions.essentials.title : ""
                    Accessible.name: block.exclusions.essentials ? block.exclusions.essentials.accessibilityLabel : ""
                    Accessible.description: block.exclusions.essentials ? block.exclusions.essentials.accessibilityHint : ""
                    onClicked: if (block.screens) block.screens.setScanCategoryPreset("essentials")
                }
            }
            DisclosureSection {
                objectName: "advancedCategories"
                Layout.fillWidth: true
                title: block.exclusions.categoriesTitle ?? ""
                accessibleHint: block.exclusions.categoriesHint ?? ""
                expanded: block.showAdvancedCategories
                onToggled: (expanded) => block.showAdvancedCategories = expanded

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    Repeater {
                        model: block.showAdvancedCategories ? (block.exclusions.categoryGroups ?? []) : []
                        ColumnLayout {
                            id: group
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                text: group.modelData.title
                                textFormat: Text.PlainText
                                font: Theme.typo.labelStrong
                                color: Theme.ink.tertiary
                            }
                            SettingsChipGrid {
                                chips: group.modelData.chips
                                viewModel: block.viewModel
                                minimumColumnWidth: 170
                            }
                        }
                    }
                    // The categories this desktop has no counterpart for, which are not offered.
                    Text {
                        objectName: "unavailableCategoriesNote"
                        Layout.fillWidth: true
                        visible: block.showAdvancedCategories && text !== ""
                        text: block.exclusions.unavailableCategoriesNote ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    // The cloud providers: on means the provider's files are included in scans.
    ColumnLayout {
        objectName: "cloudProviders"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: block.exclusions.cloudTitle ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme.ink.primary
            }
            Text {
                objectName: "cloudProviderCount"
                text: block.exclusions.cloudCount ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
        SettingsChipGrid {
            chips: block.exclusions.cloudProviders ?? []
            viewModel: block.viewModel
            minimumColumnWidth: 160
        }
    }

    // By position: a new presentation rebinds the four editors in place (the field being typed in
    // and the list's rows stay) instead of making them anew.
    Repeater {
        model: (block.exclusions.editors ?? []).length
        SettingsListEditor {
            required property int index
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            editor: (block.exclusions.editors ?? [])[index] ?? ({})
            viewModel: block.viewModel
            fieldProperty: block.fieldProperties[editor.key ?? ""] ?? ""
        }
    }
}
