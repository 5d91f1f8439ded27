import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Replays the first-run walkthrough: the button clears the onboarding flag of the user defaults
// (through `preferences`) and nothing else; the window then shows onboarding.
SettingsBlock {
    id: block

    property var tour: ({})
    property var preferences: null

    objectName: "settingsWelcomeTour"
    header: tour.header ?? ({})
    accent: Theme.palette.violet

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 12

        GradientGlyph {
            symbol: block.tour.symbol ?? "sparkles"
            accent: Theme.palette.violet
            size: 36
        }
        Text {
            Layout.fillWidth: true
            text: block.tour.text ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        GhostButton {
            objectName: "showWelcomeTour"
            Layout.leftMargin: 12
            text: block.tour.button ? block.tour.button.title : ""
            Accessible.name: block.tour.button ? block.tour.button.accessibilityLabel : ""
            Accessible.description: block.tour.button ? block.tour.button.accessibilityHint : ""
            onClicked: if (block.preferences) block.preferences.hasCompletedOnboarding = false
        }
    }
}
