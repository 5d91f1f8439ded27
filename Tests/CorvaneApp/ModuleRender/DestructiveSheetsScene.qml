import QtQuick
import Corvane.App

// The Trash review (`sheet` "trash") or the remote deletion confirmation ("cloudDeletion", while
// its deletion runs when `deleting`) over a window-sized page, both over a stand-in that serves
// their presentations and records what they call, as the module scene's stand-in does. A call
// that ends the review takes the sheet away, as the real ones do.
Item {
    id: scene

    property string sheet: "trash"
    property bool deleting: false
    property alias standIn: recorder

    width: 1000
    height: 720

    QtObject {
        id: recorder
        objectName: "standIn"
        property var calls: []
        property bool presented: true
        function record(name) { calls = calls.concat([name]) }
        // The view model's part of the Trash review.
        function requestTrashEmptying() { record("requestTrashEmptying") }
        function confirmTrashEmptying() { record("confirmTrashEmptying") }
        function cancelTrashEmptying() { record("cancelTrashEmptying") }
        function closeTrashReview() { record("closeTrashReview"); presented = false }
        // The remote review's part of its confirmation.
        readonly property var presentation: ({ sheet: {
            presented: recorder.presented,
            notice: "Dropbox moves deleted files to its deleted files for a while.",
            scope: "This removes 2 items (3 MB) from your Dropbox.",
            cancelEnabled: !scene.deleting,
            confirmEnabled: !scene.deleting,
            confirmTitle: scene.deleting ? "Deleting\u2026" : "Delete 2 items",
            confirmAccessibilityLabel: "Confirm deletion of 2 items",
            confirmHint: "Sends the delete request to Dropbox for exactly the listed items.",
            rows: [
                { path: "/Quarterly report.pdf", sizeText: "2 MB", accessibilityLabel: "Quarterly report.pdf, 2 MB" },
                { path: "/Holiday photos/beach.jpg", sizeText: "1 MB", accessibilityLabel: "beach.jpg, 1 MB" }
            ]
        } })
        function performDeletion() { record("performDeletion") }
        function cancelConfirmation() { record("cancelConfirmation"); presented = false }
    }

    QtObject {
        id: screensStandIn
        readonly property var trashReview: ({ value: {
            presented: recorder.presented,
            title: "Trash",
            subtitle: "2 items waiting to be deleted",
            stats: [],
            bins: [{ name: "Home Trash", detail: "2 items \u00b7 7 KB", path: "~/.local/share/Trash", note: "" }],
            closeTitle: "Close",
            emptyTitle: "Empty Trash",
            emptyEnabled: true,
            emptyAccessibilityHint: "Asks for a confirmation before deleting the Trash's items permanently.",
            confirming: false
        } })
    }

    Loader {
        anchors.fill: parent
        active: scene.sheet === "trash"
        sourceComponent: TrashReviewSheet {
            viewModel: recorder
            screens: screensStandIn
        }
    }
    Loader {
        anchors.fill: parent
        active: scene.sheet === "cloudDeletion"
        sourceComponent: Item {
            CloudDeletionConfirmationSheet {
                review: recorder
            }
        }
    }
}
