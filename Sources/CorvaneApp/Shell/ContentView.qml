import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The main window's root: onboarding until it is completed (the snapshot variables decide first),
// then the workspace of sidebar (228 points), a 1-point divider and the detail pane (at least 880
// points). The four confirmation alerts sit over either.
Item {
    id: root
    objectName: "contentView"

    readonly property bool showsOnboarding: Shell.showsOnboarding(Preferences.hasCompletedOnboarding)

    Rectangle {
        anchors.fill: parent
        color: Theme.surface.canvas
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.showsOnboarding ? onboarding : workspace
    }

    Component {
        id: onboarding
        OnboardingScreen {}
    }

    Component {
        id: workspace
        RowLayout {
            objectName: "workspace"
            spacing: 0
            Rectangle {
                objectName: "sidebarColumn"
                Layout.preferredWidth: 228
                Layout.minimumWidth: 228
                Layout.maximumWidth: 228
                Layout.fillHeight: true
                color: Theme.surface.sidebar
                CorvaneSidebar {
                    anchors.fill: parent
                }
            }
            Rectangle {
                objectName: "divider"
                Layout.preferredWidth: 1
                Layout.minimumWidth: 1
                Layout.maximumWidth: 1
                Layout.fillHeight: true
                color: Theme.surface.hairline
            }
            DetailContainer {
                Layout.fillWidth: true
                Layout.fillHeight: true
                // What a 1024-point window leaves beside the sidebar.
                Layout.minimumWidth: 795
            }
        }
    }

    ConfirmationDialog {
        objectName: "manualAlert"
        pending: Shell.hasManualAlert
        alertTitle: Shell.manualAlert.title
        alertMessage: Shell.manualAlert.message
        confirmTitle: Shell.manualAlert.confirmTitle
        onConfirmed: Shell.confirmManualAlert()
        onDismissed: Shell.dismissManualAlert()
    }
    ConfirmationDialog {
        objectName: "batchAlert"
        pending: Shell.hasBatchAlert
        alertTitle: Shell.batchAlert.title
        alertMessage: Shell.batchAlert.message
        confirmTitle: Shell.batchAlert.confirmTitle
        onConfirmed: Shell.confirmBatchAlert()
        onDismissed: Shell.dismissBatchAlert()
    }
    ConfirmationDialog {
        objectName: "activityAlert"
        pending: Shell.hasActivityAlert
        alertTitle: Shell.activityAlert.title
        alertMessage: Shell.activityAlert.message
        confirmTitle: Shell.activityAlert.confirmTitle
        onConfirmed: Shell.confirmActivityAlert()
        onDismissed: Shell.dismissActivityAlert()
    }
    ConfirmationDialog {
        objectName: "accountAlert"
        pending: Shell.hasAccountAlert
        alertTitle: Shell.accountAlert.title
        alertMessage: Shell.accountAlert.message
        confirmTitle: Shell.accountAlert.confirmTitle
        onConfirmed: Shell.confirmAccountAlert()
        onDismissed: Shell.dismissAccountAlert()
    }

    // The Trash review ("Review Trash" of any results list): made while a review is measured or shown.
    Loader {
        objectName: "trashReviewHost"
        active: Screens.trashReview.value.presented ?? false
        sourceComponent: TrashReviewSheet {
            viewModel: ViewModel
            screens: Screens
        }
    }

    // The update install sheet shows here while an update request is pending and an installer
    // exists, until the applications screen hosts it; it is made only then, so a start without a
    // pending update builds none of its effects.
    Loader {
        objectName: "appUpdateInstallHost"
        active: Screens.appUpdateInstallSession !== null
        sourceComponent: AppUpdateInstallSheet {
            screens: Screens
        }
    }
}
