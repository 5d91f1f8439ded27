import QtQuick
import Corvane.App

// The settings screen in a detail pane's size (a 1440 by 900 window less the sidebar) over one
// stand-in for the view model and the screens' objects that holds a fixed presentation and records
// the operations the screen calls, and stand-in preferences for the welcome tour.
Item {
    id: scene

    property var settingsScreen: ({})
    // The scheduled maintenance block's presentation, served by the stand-in's block model.
    property var scheduling: ({})
    // The cloud block's presentation, served by the stand-in's cloud model.
    property var cloudBlock: ({})
    property alias standIn: model
    property alias preferences: defaults
    property alias screen: page

    width: 1211
    height: 900

    QtObject {
        id: model
        objectName: "standIn"
        property var settingsScreen: scene.settingsScreen
        property var calls: []
        function record(call) { calls = calls.concat([call]) }
        function editSetting(key, value) { record("editSetting " + key + " " + value); return true }
        function setSettingMember(key, rawValue, on) { record("setSettingMember " + key + " " + rawValue + " " + on); return true }
        function setRealtimeMonitorEnabled(on) { record("setRealtimeMonitorEnabled " + on) }
        function refreshSettingsStatus() { record("refreshSettingsStatus") }
        function saveSettings() { record("saveSettings") }
        function refreshDatabaseStatus() { record("refreshDatabaseStatus") }
        function refreshMenuLoginItemState() { record("refreshMenuLoginItemState") }
        function repairPermission(id) { record("repairPermission " + id) }
        function addExclusionEntry(key) { record("addExclusionEntry " + key) }
        function setScanCategoryPreset(preset) { record("setScanCategoryPreset " + preset) }
        function setMenuThreshold(key, value) { record("setMenuThreshold " + key + " " + value); return true }
        function signInWithBackend() { record("signInWithBackend") }
        function signOutAccount() { record("signOutAccount") }
        function requestAccountDataDeletionConfirmation() { record("requestAccountDataDeletionConfirmation") }
        // Asked by the account block when it first shows; kept out of `calls`.
        property bool accountSnapshotRequested: false
        function loadAccountSnapshotIfNeeded() { accountSnapshotRequested = true }
        function makeSchedulingSettingsModel() { return schedulingModel }
        function cloudConnectionsModel() { return cloudModel }
        property string newExcludedPath: ""
        property string newExcludedAppBundleIdentifier: ""
        property string newIgnoredCandidateKey: ""
        property string newIgnoredGroupKey: ""
        property string accountEmailInput: "ada@example.com"
        property string accountIDInput: "ACC-1"
        property string accountBackendURLInput: "https://api.corvane.example"
        property string accountAuthorizationCodeInput: "654321"
    }

    QtObject {
        id: schedulingModel
        objectName: "schedulingStandIn"
        property var presentation: scene.scheduling
        property int reloads: 0
        function reload() { reloads += 1 }
        function setFrequency(key, frequency) { model.record("scheduling.setFrequency " + key + " " + frequency) }
        function setEnabled(key, on) { model.record("scheduling.setEnabled " + key + " " + on) }
        function runNow(key) { model.record("scheduling.runNow " + key) }
    }

    QtObject {
        id: cloudModel
        objectName: "cloudStandIn"
        property var block: scene.cloudBlock
        property bool isReviewPresented: false
        function refreshConnections() { model.record("cloud.refreshConnections") }
        function connectProvider(id) { model.record("cloud.connectProvider " + id) }
        function disconnectProvider(id) { model.record("cloud.disconnectProvider " + id) }
        function toggleProviderInstructions(id) { model.record("cloud.toggleProviderInstructions " + id) }
        function openReview(id) { model.record("cloud.openReview " + id) }
    }

    QtObject {
        id: defaults
        objectName: "preferences"
        property bool hasCompletedOnboarding: true
    }

    SettingsScreen {
        id: page
        anchors.fill: parent
        viewModel: model
        screens: model
        preferences: defaults
    }
}
