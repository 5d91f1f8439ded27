import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Every form control in each of its states, and the modal sheet (opened by the test). Controls are
// wired the way a screen wires them: each shows a value of the page and writes it back from its
// signal. Texts that look like markup stand for outside data and must show literally.
Rectangle {
    id: root

    property bool notifications: true
    property bool sounds: false
    property string depth: "balanced"
    property string language: "system"
    property int threshold: 85
    property bool advanced: true
    property string query: "cache <b>x</b>"
    property string token: "s3cret"
    property int accepts: 0
    readonly property string markup: "<b>x</b>"

    width: 980
    height: 560
    color: Theme.surface.canvas

    component Caption: Text {
        textFormat: Text.PlainText
        font: Theme.typo.eyebrow
        color: Theme.ink.tertiary
        Layout.topMargin: 4
    }

    GridLayout {
        x: 28; y: 24
        width: root.width - 56
        columns: 2
        columnSpacing: 40
        rowSpacing: 14

        // Switches
        ColumnLayout {
            spacing: 10
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 430
            Caption { text: "SWITCHES" }
            SettingSwitch {
                objectName: "switchOn"
                title: "Notifications"
                hint: "Alerts when a scan finds something worth a look."
                checked: root.notifications
                onToggled: (on) => root.notifications = on
                Layout.fillWidth: true
            }
            SettingSwitch {
                objectName: "switchOff"
                title: "Sounds " + root.markup
                checked: root.sounds
                onToggled: (on) => root.sounds = on
                Layout.fillWidth: true
            }
            SettingSwitch {
                objectName: "switchDisabled"
                title: "Disabled (on)"
                checked: true
                enabled: false
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 16
                SettingSwitch { objectName: "switchBare"; checked: false; accessibleName: "Bare switch" }
                SettingSwitch { checked: true; enabled: false; accessibleName: "Bare disabled switch" }
            }

            Caption { text: "SEGMENTED PICKERS" }
            SegmentedPicker {
                objectName: "segmentedEqual"
                accessibleName: "Scan depth"
                options: [{ value: "quick", title: "Quick" }, { value: "balanced", title: "Balanced" },
                          { value: "deep", title: "Deep" }]
                currentValue: root.depth
                onActivated: (value) => root.depth = value
                Layout.preferredWidth: 320
            }
            SegmentedPicker {
                objectName: "segmentedContent"
                accessibleName: "Sizes"
                equalWidths: false
                options: [{ value: 1, title: "S" }, { value: 2, title: "Medium" }, { value: 3, title: "Extra large" },
                          { value: 4, title: root.markup }]
                currentValue: 3
            }
            SegmentedPicker {
                objectName: "segmentedDisabled"
                accessibleName: "Disabled picker"
                enabled: false
                options: [{ value: "a", title: "On" }, { value: "b", title: "Off" }]
                currentValue: "a"
            }

            Caption { text: "POP-UP PICKERS" }
            RowLayout {
                spacing: 12
                MenuPicker {
                    objectName: "menuPicker"
                    accessibleName: "Language"
                    options: [{ value: "system", title: "System language", symbol: "network" },
                              { value: "en", title: "English" }, { value: "de", title: "Deutsch" },
                              { value: "x", title: root.markup }]
                    currentValue: root.language
                    onActivated: (value) => root.language = value
                }
                MenuPicker {
                    objectName: "menuDisabled"
                    accessibleName: "Disabled menu"
                    enabled: false
                    options: [{ value: 1, title: "Weekly" }]
                    currentValue: 1
                }
                MenuPicker {
                    objectName: "menuPlaceholder"
                    accessibleName: "Empty menu"
                    placeholder: "Choose…"
                    options: [{ value: 1, title: "Daily" }]
                }
            }

            Caption { text: "STEPPERS" }
            RowLayout {
                spacing: 20
                NumberStepper {
                    objectName: "stepper"
                    accessibleName: "Memory pressure"
                    value: root.threshold
                    minimum: 50
                    maximum: 99
                    valueText: root.threshold + "%"
                    onStepped: (value) => root.threshold = value
                }
                NumberStepper {
                    objectName: "stepperAtMinimum"
                    accessibleName: "Low storage"
                    value: 1
                    minimum: 1
                    maximum: 50
                    valueText: "1%"
                }
                NumberStepper {
                    objectName: "stepperDisabled"
                    accessibleName: "Disabled stepper"
                    enabled: false
                    value: 20
                    valueText: "20 GB"
                }
                NumberStepper {
                    objectName: "stepperMarkup"
                    accessibleName: "Markup"
                    value: 5
                    valueText: root.markup
                }
            }
        }

        ColumnLayout {
            spacing: 10
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true

            Caption { text: "TEXT FIELDS" }
            TextInputField {
                objectName: "fieldPlain"
                placeholder: "~/Library/Caches/AppToKeep"
                accessibleName: "Excluded paths"
                Layout.fillWidth: true
            }
            TextInputField {
                objectName: "fieldPlaceholderMarkup"
                placeholder: "Placeholder " + root.markup
                accessibleName: "Markup placeholder"
                Layout.fillWidth: true
            }
            TextInputField {
                objectName: "fieldSearch"
                symbol: "magnifyingglass"
                clearable: true
                placeholder: "Search tools, modules, risks, or file types"
                accessibleName: "Search tools"
                accessibleHint: "Filters tools by name, module, risk, or file type."
                clearAccessibleName: "Clear tool search"
                text: root.query
                onEdited: (text) => root.query = text
                Layout.fillWidth: true
            }
            TextInputField {
                objectName: "fieldMasked"
                masked: true
                placeholder: "Token"
                accessibleName: "Access token"
                text: root.token
                onEdited: (text) => root.token = text
                onAccepted: root.accepts += 1
                Layout.fillWidth: true
            }
            TextInputField {
                objectName: "fieldDisabled"
                enabled: false
                text: "Read only"
                accessibleName: "Disabled field"
                Layout.fillWidth: true
            }

            Caption { text: "DISCLOSURE SECTIONS" }
            DisclosureSection {
                objectName: "disclosureOpen"
                title: "Advanced categories " + root.markup
                expanded: root.advanced
                onToggled: (open) => root.advanced = open
                Layout.fillWidth: true
                Text {
                    text: "Shown while the section is expanded."
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                }
            }
            DisclosureSection {
                objectName: "disclosureClosed"
                title: "Collapsed section"
                expanded: false
                Layout.fillWidth: true
                Text {
                    objectName: "hiddenContent"
                    text: "Hidden content"
                    textFormat: Text.PlainText
                }
            }

            Caption { text: "SPINNERS" }
            RowLayout {
                spacing: 16
                BusyIndicator { objectName: "spinner"; accessibleName: "Loading files" }
                BusyIndicator { size: 24; accessibleName: "Loading" }
                BusyIndicator { size: 32; accessibleName: "Loading" }
                BusyIndicator { objectName: "spinnerStopped"; running: false; accessibleName: "Idle" }
            }
        }
    }

    SheetFrame {
        id: sheet

        objectName: "sheet"
        title: "Remove 3 items " + root.markup
        subtitle: "Nothing changes until you confirm. The kept copy is never touched."
        defaultActionEnabled: true
        onAccepted: root.accepts += 1

        Text {
            text: "The sheet's body scrolls when the window is too short for it."
            textFormat: Text.PlainText
            font: Theme.typo.body
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SettingSwitch { title: "Keep the newest copy"; checked: true; Layout.fillWidth: true }
        TextInputField { objectName: "sheetField"; placeholder: "Reason"; accessibleName: "Reason"; Layout.fillWidth: true }

        footer: [
            GhostButton { text: "Cancel"; onClicked: sheet.cancel() },
            PrimaryButton { text: "Move to Trash"; tone: "danger"; onClicked: sheet.accepted() }
        ]
    }
}
