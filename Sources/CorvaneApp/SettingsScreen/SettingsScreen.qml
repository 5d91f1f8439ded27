import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The settings page in the page frame: the statistics row and then the blocks in their fixed
// order, those of other editions left out. Every text, flag and tone comes from
// `screens.settingsScreen` (built by the settings presenters); every control edits the view
// model's settings copy, and only the two save buttons and the real-time switch write the file.
ScreenFrame {
    id: screen

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    // The screens' objects beside it (Screens, or the same stand-in in tests): the presentation,
    // the edits whose rules are the screen's own, the blocks' models.
    property var screens: null
    // The app's user defaults (hasCompletedOnboarding), for the welcome tour.
    property var preferences: null
    readonly property var settingsScreen: screens && screens.settingsScreen ? screens.settingsScreen : ({})
    readonly property var frameData: settingsScreen.frame ?? ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: flickable.contentHeight

    objectName: "settingsScreen"
    eyebrow: frameData.eyebrow ?? ""
    title: frameData.title ?? ""
    summary: frameData.summary ?? ""
    trailing: Component {
        RowLayout {
            spacing: 8
            GhostButton {
                objectName: "settingsRefresh"
                Layout.alignment: Qt.AlignVCenter
                text: screen.frameData.refresh ? screen.frameData.refresh.title : ""
                symbol: screen.frameData.refresh ? screen.frameData.refresh.symbol : ""
                Accessible.name: screen.frameData.refresh ? screen.frameData.refresh.accessibilityLabel : ""
                Accessible.description: screen.frameData.refresh ? screen.frameData.refresh.accessibilityHint : ""
                onClicked: if (screen.viewModel) screen.viewModel.refreshSettingsStatus()
            }
            PrimaryButton {
                objectName: "settingsSave"
                Layout.alignment: Qt.AlignVCenter
                tone: "brand"
                text: screen.frameData.save ? screen.frameData.save.title : ""
                symbol: screen.frameData.save ? screen.frameData.save.symbol : ""
                Accessible.name: screen.frameData.save ? screen.frameData.save.accessibilityLabel : ""
                Accessible.description: screen.frameData.save ? screen.frameData.save.accessibilityHint : ""
                onClicked: if (screen.viewModel) screen.viewModel.saveSettings()
            }
        }
    }

    SettingsStatsBlock {
        stats: screen.frameData.stats ?? []
    }
    SettingsChecklistBlock {
        checklist: screen.settingsScreen.checklist ?? ({})
        viewModel: screen.viewModel
    }
    SettingsWelcomeTourBlock {
        tour: screen.settingsScreen.welcomeTour ?? ({})
        preferences: screen.preferences
    }
    SettingsAccountBlock {
        visible: screen.frameData.showsAccount ?? false
        account: screen.settingsScreen.account ?? ({})
        viewModel: screen.viewModel
    }
    SettingsDepthBlock {
        depth: screen.settingsScreen.depth ?? ({})
        viewModel: screen.viewModel
    }
    SettingsModulesBlock {
        modules: screen.settingsScreen.modules ?? ({})
        viewModel: screen.viewModel
    }
    SettingsExclusionsBlock {
        exclusions: screen.settingsScreen.exclusions ?? ({})
        viewModel: screen.viewModel
        screens: screen.screens
    }
    SettingsPrivacyBlock {
        privacy: screen.settingsScreen.privacy ?? ({})
        viewModel: screen.viewModel
    }
    // The cloud connections, in editions with `frameData.showsCloud`; the model is the screens'
    // one, made when the block first shows and kept across rebuilds.
    CloudConnectionSettingsBlock {
        visible: screen.frameData.showsCloud ?? false
        model: visible && screen.screens && screen.screens.cloudConnectionsModel
               ? screen.screens.cloudConnectionsModel() : null
    }
    SettingsMalwareBlock {
        visible: screen.frameData.showsProtection ?? false
        malware: screen.settingsScreen.malware ?? ({})
        viewModel: screen.viewModel
    }
    SettingsDatabaseBlock {
        visible: screen.frameData.showsProtection ?? false
        database: screen.settingsScreen.database ?? ({})
        viewModel: screen.viewModel
    }
    SettingsMenuMonitorBlock {
        monitor: screen.settingsScreen.menuMonitor ?? ({})
        viewModel: screen.viewModel
    }
    SettingsSchedulingBlock {
        screens: screen.screens
    }
    SettingsLanguageBlock {
        language: screen.settingsScreen.language ?? ({})
        viewModel: screen.viewModel
    }
    SettingsMenuAlertsBlock {
        alerts: screen.settingsScreen.menuAlerts ?? ({})
        viewModel: screen.viewModel
        screens: screen.screens
    }
    SettingsSaveRow {
        save: screen.settingsScreen.save ?? ({})
        viewModel: screen.viewModel
    }
}
