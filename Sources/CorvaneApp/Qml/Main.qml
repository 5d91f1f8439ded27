import QtQuick
import QtQuick.Layouts
import Qt.labs.platform as Platform
import Corvane.UI
import Corvane.App

// The main window: until the navigation shell lands, one page that shows the view model's state
// (health, the scan console and its controls, the selected module) and offers the Appearance menu.
// Everything shown is computed by the view model; this file only lays it out.
Window {
    id: window
    objectName: "mainWindow"
    title: "Corvane"
    width: 1200
    height: 800
    minimumWidth: 1200
    minimumHeight: 800
    visible: true
    color: Theme.surface.canvas

    Binding {
        target: Theme
        property: "appearance"
        value: Preferences.effectiveAppearance
    }

    Platform.Menu {
        id: appearanceMenu
        title: "Appearance"
        Platform.MenuItemGroup { id: appearanceGroup }
        Platform.MenuItem {
            text: "Auto"
            checkable: true
            group: appearanceGroup
            checked: Preferences.appearance === "system"
            onTriggered: Preferences.appearance = "system"
        }
        Platform.MenuItem {
            text: "Light"
            checkable: true
            group: appearanceGroup
            checked: Preferences.appearance === "light"
            onTriggered: Preferences.appearance = "light"
        }
        Platform.MenuItem {
            text: "Dark"
            checkable: true
            group: appearanceGroup
            checked: Preferences.appearance === "dark"
            onTriggered: Preferences.appearance = "dark"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            BrandMarkTile { size: 36 }
            Text {
                objectName: "appTitle"
                text: "Corvane"
                textFormat: Text.PlainText
                font: Theme.typo.title
                color: Theme.ink.primary
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "selectedModule"
                text: ViewModel.selectedModuleTitle
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.secondary
            }
            GhostButton {
                objectName: "appearanceButton"
                text: "Appearance"
                onClicked: appearanceMenu.open()
            }
        }

        Panel {
            Layout.fillWidth: true
            implicitHeight: healthColumn.implicitHeight + 2 * padding
            ColumnLayout {
                id: healthColumn
                width: parent.width
                spacing: 6
                Text {
                    text: "Health"
                    textFormat: Text.PlainText
                    font: Theme.typo.eyebrow
                    color: Theme.ink.tertiary
                }
                RowLayout {
                    spacing: 12
                    Text {
                        objectName: "healthScore"
                        text: ViewModel.healthScore
                        textFormat: Text.PlainText
                        font: Theme.typo.mosaicMetric
                        color: Theme.ink.primary
                    }
                    Text {
                        objectName: "healthStatus"
                        text: ViewModel.healthStatusText
                        textFormat: Text.PlainText
                        font: Theme.typo.section
                        color: Theme.ink.secondary
                    }
                }
                Repeater {
                    model: ViewModel.healthReasons
                    Text {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.typo.body
                        color: Theme.ink.secondary
                    }
                }
            }
        }

        Panel {
            Layout.fillWidth: true
            implicitHeight: scanColumn.implicitHeight + 2 * padding
            ColumnLayout {
                id: scanColumn
                width: parent.width
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "scanStage"
                        text: ViewModel.scanStageText
                        textFormat: Text.PlainText
                        font: Theme.typo.section
                        color: Theme.ink.primary
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        objectName: "scanPercent"
                        text: ViewModel.scanProgressPercentText
                        textFormat: Text.PlainText
                        font: Theme.typo.monoMetric
                        color: Theme.ink.primary
                    }
                }
                BrandProgressBar {
                    Layout.fillWidth: true
                    value: ViewModel.scanProgressFraction
                }
                Text {
                    objectName: "scanDetail"
                    Layout.fillWidth: true
                    text: ViewModel.scanProgressDetailText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                }
                Text {
                    objectName: "scanWork"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: ViewModel.scanWorkDetailText
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
                RowLayout {
                    spacing: 16
                    Text {
                        objectName: "scanRemaining"
                        text: "Remaining " + ViewModel.scanRemainingText
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                    }
                    Text {
                        objectName: "scanElapsed"
                        text: "Elapsed " + ViewModel.scanElapsedText
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                    }
                    Text {
                        text: "Updated " + ViewModel.scanLastUpdateText
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                    }
                }
                Text {
                    objectName: "scanStatusMessage"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: ViewModel.scanStatusMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.typo.body
                    color: Theme.ink.primary
                }
                RowLayout {
                    spacing: 10
                    PrimaryButton {
                        objectName: "runScanButton"
                        text: ViewModel.runScanTitle
                        enabled: !ViewModel.isScanning
                        onClicked: ViewModel.runVellScan()
                    }
                    GhostButton {
                        text: ViewModel.canResume ? "Resume" : "Pause"
                        enabled: ViewModel.canPause || ViewModel.canResume
                        onClicked: ViewModel.canResume ? ViewModel.resumeVellScan() : ViewModel.pauseVellScan()
                    }
                    GhostButton {
                        text: "Stop"
                        enabled: ViewModel.canCancel
                        onClicked: ViewModel.cancelVellScan()
                    }
                }
            }
        }

        Text {
            objectName: "protectionStatus"
            Layout.fillWidth: true
            text: ViewModel.protectionStatusMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.typo.label
            color: Theme.ink.tertiary
        }

        Item { Layout.fillHeight: true }
    }
}
