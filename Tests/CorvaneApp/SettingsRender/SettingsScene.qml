import QtQuick
import Corvane.App

// The settings screen in a detail pane's size (a 1440 by 900 window less the sidebar) over a
// stand-in view model that holds a fixed presentation and records the operations the screen calls,
// and stand-in preferences for the welcome tour.
Item {
    id: scene

    property var settingsScreen: ({})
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
        preferences: defaults
    }
}
