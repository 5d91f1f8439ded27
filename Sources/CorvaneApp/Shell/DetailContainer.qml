import QtQuick
import Corvane.UI
import Corvane.App

// The workspace's detail pane: exactly one screen for the selected module, replaced at once when
// the selection changes. The eleven care modules share one module screen, so moving between them
// keeps it and only changes its module; the requirement and readiness areas show their title.
// Each screen's component below is the one place that names it.
Item {
    id: detail
    objectName: "detailContainer"
    clip: true

    Loader {
        id: screen
        objectName: "detailScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (Shell.detailScreen) {
            case "dashboard": return dashboardScreen
            case "vellScan": return vellScanScreen
            case "module": return moduleScreen
            case "tools": return toolsScreen
            case "activity": return activityScreen
            case "settings": return settingsScreen
            default: return placeholder
            }
        }
    }

    Component {
        id: dashboardScreen
        DashboardScreen { viewModel: ViewModel }
    }
    Component {
        id: vellScanScreen
        VellScanScreen { viewModel: ViewModel }
    }
    Component {
        id: moduleScreen
        ModuleScreen { viewModel: ViewModel; screens: Screens }
    }
    Component {
        id: toolsScreen
        ToolsScreen {
            viewModel: ViewModel
            tools: ToolsScreenModel { viewModel: ViewModel }
        }
    }
    Component {
        id: activityScreen
        ActivityScreen { viewModel: ViewModel }
    }
    Component {
        id: settingsScreen
        SettingsScreen { viewModel: ViewModel; preferences: Preferences }
    }
    Component {
        id: placeholder
        Item {
            objectName: "placeholder"
            Text {
                anchors.centerIn: parent
                text: Shell.selectedTitle
                textFormat: Text.PlainText
                font: Theme.typo.display
            }
        }
    }
}
