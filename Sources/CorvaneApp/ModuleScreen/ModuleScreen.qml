import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The detail screen of every care module: the edition page for a module this edition does not
// offer, the shredder's and the monitor's own pages, or the module's care surface with its two
// sheets. Everything shown comes from `viewModel.moduleScreen` (built by the module screen's
// presenter for the selected module); this file picks the page and passes presses on.
Item {
    id: root

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    readonly property var screen: viewModel && viewModel.moduleScreen ? viewModel.moduleScreen : ({})
    readonly property string page: screen.page ?? "surface"
    readonly property var updateSheetState: screen.updateSheet ?? ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: pageLoader.item ? (pageLoader.item.pageHeight ?? 0) : 0

    Loader {
        id: pageLoader
        objectName: "modulePage"
        anchors.fill: parent
        sourceComponent: {
            switch (root.page) {
            case "edition": return editionPage
            case "monitor": return monitorPage
            case "shredder": return shredderPage
            default: return surfacePage
            }
        }
    }

    Component {
        id: editionPage
        ModuleEditionPage { screen: root.screen }
    }
    Component {
        id: monitorPage
        MonitorScreen { engine: MonitorScreenEngine {} }
    }
    Component {
        id: shredderPage
        Item {
            ModuleSlot {
                id: shredderSlot
                anchors.fill: parent
                name: "shredderPage"
                properties: ({ viewModel: root.viewModel })
            }
            // Until the shredder's page is part of the app, the shell's placeholder stands in.
            PendingScreen {
                anchors.fill: parent
                visible: !shredderSlot.filled
                eyebrow: "Care"
                areaTitle: root.screen.title ?? ""
            }
        }
    }
    Component {
        id: surfacePage
        ModuleCareSurface {
            viewModel: root.viewModel
            screen: root.screen
        }
    }

    // Closing either sheet in any way clears its pending value.
    SheetFrame {
        id: uninstallSheet
        objectName: "uninstallSheet"
        visible: root.page === "surface" && (root.screen.uninstallSheetPresented ?? false)
        onDismissed: if (root.viewModel && (root.screen.uninstallSheetPresented ?? false)) root.viewModel.cancelAppUninstall()
        ModuleSlot {
            id: uninstallSlot
            name: "uninstallSheet"
            properties: ({ viewModel: root.viewModel })
        }
        footer: GhostButton {
            visible: !uninstallSlot.filled
            text: "Close"
            onClicked: uninstallSheet.cancel()
        }
    }
    SheetFrame {
        id: updateSheet
        objectName: "updateSheet"
        readonly property bool hasInstaller: root.updateSheetState.hasInstaller ?? false
        visible: root.page === "surface" && (root.updateSheetState.presented ?? false)
        title: hasInstaller ? "" : (root.updateSheetState.missingInstallerText ?? "")
        onDismissed: if (root.viewModel && (root.updateSheetState.presented ?? false)) root.viewModel.dismissAppUpdateInstall()
        ModuleSlot {
            id: updateSlot
            name: "updateInstallSheet"
            active: updateSheet.hasInstaller && address !== ""
            properties: ({ viewModel: root.viewModel })
        }
        footer: GhostButton {
            objectName: "updateSheetClose"
            visible: !updateSheet.hasInstaller || !updateSlot.filled
            text: root.updateSheetState.closeTitle ?? "Close"
            onClicked: updateSheet.cancel()
        }
    }
}
