import QtQuick
import Corvane.UI
import Corvane.App

// The main window: the root view (onboarding or the workspace, with the confirmation alerts) at
// a minimum of 1200 by 800 points, in the appearance the user chose. It takes the desktop's
// standard keys for what it has: Quit ends the app the way closing its one window does, Close
// closes the window, and Find moves the focus into the search field of the page shown, where the
// page has one (a field that declares `findTarget`).
Window {
    id: window
    objectName: "mainWindow"
    title: "Corvane"
    width: 1440
    height: 900
    minimumWidth: 1200
    minimumHeight: 800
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

    Shortcut {
        objectName: "quitShortcut"
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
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
