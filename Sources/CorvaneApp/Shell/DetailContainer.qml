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
            // The live monitor stands in the module screen's place for its module.
            if (Shell.detailScreen === "module" && Shell.selectedModule === "monitor") return monitorScreen
            // Until the module screen hosts it, the storage map module shows its map view alone.
            if (Shell.detailScreen === "module" && Shell.selectedModule === "storageMap") return storageMapScreen
            // Until the module screen hosts it, the shredder module shows its page alone.
            if (Shell.detailScreen === "module" && Shell.selectedModule === "shredder") return shredderScreen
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
        PendingScreen { eyebrow: "Care"; areaTitle: Shell.selectedTitle }
    }
    Component {
        id: monitorScreen
        MonitorScreen { engine: MonitorScreenEngine {} }
    }
    Component {
        id: toolsScreen
        ToolsScreen {
            viewModel: ViewModel
            tools: ToolsScreenModel { viewModel: ViewModel }
        }
    }
    Component {
        id: shredderScreen
        ShredderScreen { shredder: ShredderScreenModel {} }
    }
    Component {
        id: activityScreen
        PendingScreen { eyebrow: "Workspace"; areaTitle: Shell.selectedTitle }
    }
    Component {
        id: settingsScreen
        SettingsScreen { viewModel: ViewModel; preferences: Preferences }
    }
    Component {
        id: storageMapScreen
        ScreenFrame {
            eyebrow: "Care"
            title: Shell.selectedTitle
            StorageMapTreemapView { viewModel: ViewModel }
        }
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
