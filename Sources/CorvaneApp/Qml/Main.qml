import QtQuick
import Corvane.UI
import Corvane.App

// The main window: the root view (onboarding or the workspace, with the confirmation alerts) in
// the appearance the user chose. It opens at 1440 by 900 points where the desktop has the room and
// otherwise at what the desktop leaves free (a 1366 by 768 screen with a panel), and can be made as
// small as 1024 by 640. It takes the desktop's standard keys for what it has: Quit ends the app the
// way closing its one window does (both ask first while Settings holds unsaved edits), Close
// closes the window, and Find moves the focus into the search field of the page shown, where the
// page has one (a field that declares `findTarget`).
Window {
    id: window
    objectName: "mainWindow"
    title: "Corvane"
    // Room for the window's frame, which the desktop adds around these sizes.
    width: Math.max(minimumWidth, Math.min(1440, Screen.desktopAvailableWidth - 16))
    height: Math.max(minimumHeight, Math.min(900, Screen.desktopAvailableHeight - 48))
    minimumWidth: 1024
    minimumHeight: 640
    visible: true
    color: Theme.surface.canvas

    Binding {
        target: Theme
        property: "appearance"
        value: Preferences.effectiveAppearance
    }

    ContentView {
        anchors.fill: parent
    }

    // The first visible field that offers itself to Find, in item-tree order.
    function findTarget(item) {
        if (!item || !item.visible) return null
        if (item.findTarget === true) return item
        for (let index = 0; index < item.children.length; ++index) {
            const found = findTarget(item.children[index])
            if (found) return found
        }
        return null
    }

    // Closing the window or Quit while Settings holds edits nobody saved asks first: save, don't
    // save, or stay. A signal at logout cannot ask and ends the app as before.
    property bool quitDecided: false
    function mayQuit() {
        if (quitDecided || !Shell.hasUnsavedSettings()) return true
        unsavedSettings.open()
        return false
    }
    onClosing: close => { if (!mayQuit()) close.accepted = false }

    ConfirmationDialog {
        id: unsavedSettings
        objectName: "unsavedSettingsAlert"
        alertTitle: Shell.unsavedSettingsAlert.title
        alertMessage: Shell.unsavedSettingsAlert.message
        confirmTitle: Shell.unsavedSettingsAlert.saveTitle
        confirmTone: "brand"
        alternateTitle: Shell.unsavedSettingsAlert.discardTitle
        cancelTitle: Shell.unsavedSettingsAlert.stayTitle
        onConfirmed: if (Shell.saveSettingsBeforeQuit()) window.quitNow()
        onAlternated: window.quitNow()
    }
    function quitNow() {
        quitDecided = true
        Qt.quit()
    }

    Shortcut {
        objectName: "quitShortcut"
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: if (window.mayQuit()) Qt.quit()
    }
    Shortcut {
        objectName: "closeShortcut"
        sequences: [StandardKey.Close]
        onActivated: window.close()
    }
    Shortcut {
        objectName: "findShortcut"
        sequences: [StandardKey.Find]
        onActivated: {
            const field = window.findTarget(window.contentItem)
            if (field) field.forceActiveFocus(Qt.ShortcutFocusReason)
        }
    }
}
