import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The detail screen of every care module: the edition page for a module this edition does not
// offer, the shredder's and the monitor's own pages, or the module's care surface with its two
// sheets. Everything shown comes from `screens.moduleScreen` (built by the module screen's
// presenter for the selected module); this file picks the page and passes presses on.
Item {
    id: root

    // The central view model (or a stand-in with the same members in tests).
    property var viewModel: null
    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    readonly property var screen: screens && screens.moduleScreen ? screens.moduleScreen : ({})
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
        ShredderScreen { shredder: ShredderScreenModel { viewModel: root.viewModel } }
    }
    Component {
        id: surfacePage
        ModuleCareSurface {
            viewModel: root.viewModel
            screens: root.screens
            screen: root.screen
        }
    }

    // Closing either sheet in any way clears its pending value.
    SheetFrame {
        id: uninstallSheet
        objectName: "uninstallSheet"
        visible: root.page === "surface" && (root.screen.uninstallSheetPresented ?? false)
        onDismissed: if (root.viewModel && (root.screen.uninstallSheetPresented ?? false)) root.viewModel.cancelAppUninstall()
        // The review body draws its own header and footer; Escape, and Return or Enter unless a
        // focused button takes them, are its Cancel: Move to Trash runs only from its button.
        preferredWidth: uninstallSlot.filled ? 680 : look.defaultWidth
        padding: uninstallSlot.filled ? 24 : look.padding
        // The review draws its own footer, so the frame's footer row takes no room then.
        reservesFooter: !uninstallSlot.filled
        accessibleName: uninstallSlot.filled ? uninstallSlot.item.accessibilityLabel : title
        destructive: true
        onCancelled: if (uninstallSlot.filled) uninstallSlot.item.cancel()
        ModuleSlot {
            id: uninstallSlot
            name: "uninstallSheet"
            properties: ({ viewModel: root.viewModel, screens: root.screens })
        }
        footer: GhostButton {
            visible: !uninstallSlot.filled
            text: "Close"
            onClicked: uninstallSheet.cancel()
        }
    }
    // An update request without an installer: the reason and Close, which clears the request. With
    // an installer, the update install sheet over the whole window takes the request instead.
    SheetFrame {
        id: updateSheet
        objectName: "updateSheet"
        visible: root.page === "surface" && (root.updateSheetState.presented ?? false)
                 && !(root.updateSheetState.hasInstaller ?? false)
        title: root.updateSheetState.missingInstallerText ?? ""
        onDismissed: if (root.viewModel && (root.updateSheetState.presented ?? false)) root.viewModel.dismissAppUpdateInstall()
        footer: GhostButton {
            objectName: "updateSheetClose"
            text: root.updateSheetState.closeTitle ?? "Close"
            onClicked: updateSheet.cancel()
        }
    }
}
