import QtQuick
import Corvane.App

// The remote file review over an otherwise empty window-sized page, as the settings block shows it.
Item {
    id: scene

    property var review: null

    width: 1100
    height: 760

    CloudRemoteReviewView {
        review: scene.review
    }
}
