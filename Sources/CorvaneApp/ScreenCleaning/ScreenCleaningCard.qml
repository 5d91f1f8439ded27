import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The Screen Cleaning card: header with the status pill, then the controls of the state (setup,
// arming, active countdown or permission). It draws the controller's presentation and turns clicks
// into controller calls; given no controller it makes its own, kept for the card's life.
MosaicCard {
    id: card
    objectName: "screenCleaningCard"

    property QtObject controller: null
    property QtObject viewModel: null
    property QtObject own: null
    readonly property QtObject effective: controller ?? own
    readonly property var p: effective ? effective.presentation : ({})
    readonly property var t: effective ? effective.texts : ({})
    readonly property color accentColor: Theme.palette[p.accent ?? "brand"] ?? Theme.palette.brand

    accent: accentColor
    cornerRadius: 16
    implicitHeight: body.implicitHeight + 32
    Accessible.role: Accessible.Grouping

    Component {
        id: ownController
        SystemScreenCleaningController {}
    }
    Component.onCompleted: {
        if (!controller) own = ownController.createObject(card, { viewModel: card.viewModel })
        if (effective) effective.refreshAccessibilityStatus()
    }

    ColumnLayout {
        id: body
        x: 16; y: 16
        width: card.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Accessible.role: Accessible.StaticText
            Accessible.name: card.p.headerAccessibilityLabel ?? ""
            GradientGlyph { symbol: "display"; accent: card.accentColor; size: 30 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; text: card.t.title ?? ""; textFormat: Text.PlainText; maximumLineCount: 1; elide: Text.ElideRight; font: Theme.typo.bodyStrong; color: Theme.ink.primary }
                Text { Layout.fillWidth: true; text: card.t.subtitle ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.label; color: Theme.ink.secondary }
            }
            Pill { objectName: "cleaningStatus"; text: card.p.statusText ?? ""; tone: card.p.statusTone ?? "neutral" }
        }

        // ---- Setup: durations, Start (and Clear result), the unlock hint, the last summary.
        ColumnLayout {
            objectName: "cleaningSetup"
            Layout.fillWidth: true
            visible: card.p.controls === "setup"
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text { text: card.t.duration ?? ""; textFormat: Text.PlainText; font: Theme.typo.label; color: Theme.ink.tertiary; Accessible.ignored: true }
                Repeater {
                    model: card.p.presets ?? []
                    delegate: Item {
                        id: preset
                        required property var modelData
                        implicitWidth: presetLabel.implicitWidth + 24
                        implicitHeight: presetLabel.implicitHeight + 10
                        enabled: card.p.presetsEnabled ?? true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.accessibilityLabel
                        Accessible.description: (modelData.selected ? "Selected" : "Not selected") + ". " + (card.t.presetHint ?? "")
                        Accessible.selected: modelData.selected
                        ContinuousShape {
                            anchors.fill: parent
                            cornerRadius: 8
                            fillColor: preset.modelData.selected ? Theme.palette.brand : Theme.surface.control
                            strokeColor: preset.modelData.selected ? Theme.palette.brandMid : Theme.surface.hairlineStrong
                            strokeWidth: 1
                        }
                        Text {
                            id: presetLabel
                            anchors.centerIn: parent
                            text: preset.modelData.label
                            textFormat: Text.PlainText
                            font: Theme.typo.control
                            color: preset.modelData.selected ? Theme.ink.onBrand : Theme.ink.secondary
                        }
                        TapHandler { onTapped: if (card.effective) card.effective.selectDuration(preset.modelData.seconds) }
                    }
                }
                Item { Layout.fillWidth: true }
                Text { text: card.p.maxText ?? ""; textFormat: Text.PlainText; font: Theme.typo.label; color: Theme.ink.tertiary; Accessible.name: card.p.maxAccessibilityLabel ?? "" }
            }
            RowLayout {
                spacing: 8
                PrimaryButton {
                    objectName: "cleaningStart"
                    symbol: "lock.fill"
                    text: card.p.startText ?? ""
                    Accessible.name: card.p.startAccessibilityLabel ?? ""
                    Accessible.description: card.t.startHint ?? ""
                    onClicked: card.effective.start()
                }
                GhostButton {
                    visible: card.p.showsClearResult ?? false
                    text: card.t.clearResult ?? ""
                    Accessible.name: card.t.clearResultAccessibilityLabel ?? ""
                    Accessible.description: card.t.clearResultHint ?? ""
                    onClicked: card.effective.reset()
                }
            }
            Loader { Layout.fillWidth: true; sourceComponent: unlockHint }
            Text {
                Layout.fillWidth: true
                visible: card.p.showsClearResult ?? false
                text: card.p.summary ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.typo.label
                color: Theme.ink.secondary
            }
        }

        // ---- Arming
        RowLayout {
            Layout.fillWidth: true
            visible: card.p.controls === "arming"
            spacing: 8
            BusyIndicator { running: parent.visible; size: 16; Accessible.ignored: true }
            Text { text: card.t.arming ?? ""; textFormat: Text.PlainText; font: Theme.typo.body; color: Theme.ink.secondary }
            Item { Layout.fillWidth: true }
            GhostButton {
                text: card.t.cancel ?? ""
                Accessible.name: card.t.cancelAccessibilityLabel ?? ""
                Accessible.description: card.t.cancelHint ?? ""
                onClicked: card.effective.stop()
            }
        }

        // ---- Active
        RowLayout {
            objectName: "cleaningActive"
            Layout.fillWidth: true
            visible: card.p.controls === "active"
            spacing: 16
            ScreenCleaningCountdownRing {
                objectName: "countdownRing"
                fraction: card.p.ringFraction ?? 1
                remainingText: card.p.remainingText ?? ""
                tone: card.accentColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text { Layout.fillWidth: true; text: card.t.activeTitle ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.title; color: Theme.ink.primary }
                Loader { Layout.fillWidth: true; sourceComponent: unlockHint }
                RowLayout {
                    PrimaryButton {
                        objectName: "cleaningStop"
                        tone: "danger"
                        symbol: "stop.fill"
                        text: card.t.stopNow ?? ""
                        Accessible.name: card.t.stopNowAccessibilityLabel ?? ""
                        Accessible.description: card.t.stopNowHint ?? ""
                        onClicked: card.effective.stop()
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        // ---- Permission
        ColumnLayout {
            objectName: "cleaningPermission"
            Layout.fillWidth: true
            visible: card.p.controls === "permission"
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SymbolIcon { Layout.alignment: Qt.AlignTop; name: "lock.shield"; pointSize: 14; color: Theme.palette.warning; Accessible.ignored: true }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { Layout.fillWidth: true; text: card.p.permissionTitle ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.title; color: Theme.ink.primary; Accessible.role: Accessible.Heading }
                    Text { Layout.fillWidth: true; text: card.p.permissionMessage ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.label; color: Theme.ink.secondary }
                }
            }
            RowLayout {
                spacing: 8
                PrimaryButton {
                    visible: card.p.showsOpenSettings ?? true
                    symbol: "arrow.up.forward.app"
                    text: card.t.openSettings ?? ""
                    Accessible.name: card.t.openSettings ?? ""
                    Accessible.description: card.t.openSettingsHint ?? ""
                    onClicked: card.effective.openAccessibilitySettings()
                }
                GhostButton {
                    text: card.t.recheck ?? ""
                    Accessible.name: card.t.recheckAccessibilityLabel ?? ""
                    Accessible.description: card.t.recheckHint ?? ""
                    onClicked: card.effective.refreshAccessibilityStatus()
                }
                GhostButton {
                    objectName: "cleaningTryAgain"
                    visible: card.p.showsTryAgain ?? false
                    text: card.t.tryAgain ?? ""
                    Accessible.name: card.t.tryAgainAccessibilityLabel ?? ""
                    Accessible.description: card.t.tryAgainHint ?? ""
                    onClicked: card.effective.tryAgain()
                }
            }
            Text { Layout.fillWidth: true; text: card.p.permissionRecovery ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.label; color: Theme.ink.secondary }
        }
    }

    Component {
        id: unlockHint
        ColumnLayout {
            spacing: 4
            Accessible.role: Accessible.Grouping
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SymbolIcon { Layout.alignment: Qt.AlignTop; name: card.p.unlockSymbol ?? "command"; pointSize: 11; color: Theme.ink.secondary; Accessible.ignored: true }
                Text { Layout.fillWidth: true; text: card.p.unlockHint ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font: Theme.typo.label; color: Theme.ink.secondary }
            }
            BrandProgressBar {
                objectName: "unlockProgress"
                visible: card.p.showsUnlockProgress ?? false
                value: card.p.unlockProgressPercent ?? 0
                barWidth: 140
            }
        }
    }
}
