import QtQuick
import QtQuick.Layouts

// A place on the module screen for a block, page or sheet body that another part of the app
// provides, loaded by name from the table below. A name without an entry loads nothing, prints
// nothing and takes no space; giving it its file's address is the one change that fills it.
// `properties` are handed to the loaded item when it is made (the view model, the screens' objects).
Loader {
    id: slot

    property string name
    property var properties: ({})

    // Slot name -> the QML file that fills it, as "qrc:/qt/qml/Corvane/App/<File>.qml".
    readonly property var table: ({
        "uninstallSheet": "qrc:/qt/qml/Corvane/App/AppUninstallReviewSheet.qml",
        "appInventory": "qrc:/qt/qml/Corvane/App/AppInventorySection.qml",
        "localAIBlock": "qrc:/qt/qml/Corvane/App/LocalAIManagementBlock.qml",
        "siliconHealthBlock": "qrc:/qt/qml/Corvane/App/SiliconHealthMonitorBlock.qml",
        "storageMapBlock": "qrc:/qt/qml/Corvane/App/StorageMapBlock.qml",
        "guardQuarantine": "qrc:/qt/qml/Corvane/App/GuardQuarantineBlock.qml"
    })
    readonly property string address: table[name] ?? ""
    readonly property bool filled: address !== "" && status === Loader.Ready

    active: address !== ""
    visible: filled
    Layout.fillWidth: true

    Component.onCompleted: if (address !== "") setSource(address, properties)
}
