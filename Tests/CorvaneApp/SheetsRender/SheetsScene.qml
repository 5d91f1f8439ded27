import QtQuick
import Corvane.App

// One of the two sheets over a window-sized page: the compare sheet over `compareSession`, or the
// update sheet over a stand-in session that serves `updatePresentation` and records the calls.
Item {
    id: scene

    property var compareSession: null
    property var updatePresentation: null
    property real sceneHeight: 900
    property alias standIn: updateStandIn

    width: 1100
    height: sceneHeight

    QtObject {
        id: updateStandIn
        objectName: "standIn"
        property var presentation: scene.updatePresentation ?? ({})
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
        function startVerificationPass() { record("startVerificationPass") }
        function startConfirmedInstall() { record("startConfirmedInstall") }
        function relaunchInstalledApp() { record("relaunchInstalledApp") }
        function dismiss() { record("dismiss") }
    }

    SimilarImageCompareSheet {
        objectName: "compareSheet"
        session: scene.compareSession
        visible: scene.compareSession !== null
    }

    AppUpdateInstallSheet {
        session: scene.updatePresentation !== null ? updateStandIn : null
    }
}
