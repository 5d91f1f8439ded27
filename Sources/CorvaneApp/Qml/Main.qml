import QtQuick
import Corvane.UI
import Corvane.App

// The main window: the root view (onboarding or the workspace, with the confirmation alerts) at
// a minimum of 1200 by 800 points, in the appearance the user chose.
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
}
