import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The first-run screen until the onboarding tour is built: the brand and "Skip tour", which
// records the tour as completed so the root view switches to the workspace.
Item {
    id: onboarding
    objectName: "onboarding"

    AuroraBackdrop {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 18
        BrandMarkTile {
            Layout.alignment: Qt.AlignHCenter
            size: 64
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Corvane"
            textFormat: Text.PlainText
            font: Theme.typo.hero
            color: Theme.ink.primary
        }
        PrimaryButton {
            objectName: "skipTour"
            Layout.alignment: Qt.AlignHCenter
            text: "Skip tour"
            onClicked: Preferences.hasCompletedOnboarding = true
        }
        Text {
            objectName: "onboardingError"
            Layout.alignment: Qt.AlignHCenter
            visible: text.length > 0
            text: Preferences.lastError
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.palette.danger
        }
    }
}
