import QtQuick
import QtQuick.Layouts
import Corvane.App

// One module panel in a detail pane's width, loaded through the module screen's slot of `slotName`
// over stand-in screens' objects whose panel publishers hold presentations the presenters built on
// fixed findings; the stand-in records the rows a panel hands back.
Item {
    id: scene

    property string slotName
    property var silicon: ({})
    property var preview: ({})
    property alias standIn: model

    width: 1000
    height: column.implicitHeight + 48

    QtObject {
        id: siliconPanel
        property var presentation: scene.silicon
        function act(id) { model.record("quit:" + id) }
    }
    QtObject {
        id: previewPanel
        property var presentation: scene.preview
        function act(id) { model.record("preview:" + id) }
    }
    QtObject {
        id: model
        objectName: "standIn"
        property var siliconHealthPanel: siliconPanel
        property var storageMapPreview: previewPanel
        property var calls: []
        function record(name) { calls = calls.concat([name]) }
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: scene.width - 48
        ModuleSlot {
            objectName: "panelSlot"
            name: scene.slotName
            properties: ({ screens: model })
        }
    }
}
