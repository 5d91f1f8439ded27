import QtQuick
import QtQuick.Layouts
import Corvane.App

// The cloud connections block at the settings page's content width, hosted as the settings screen
// hosts it: shown only when the edition's settings frame says so.
Item {
    id: scene

    property var cloudModel: null
    property bool showsCloud: true

    width: 900
    height: 640

    ColumnLayout {
        x: 24
        y: 24
        width: parent.width - 48

        CloudConnectionSettingsBlock {
            visible: scene.showsCloud
            model: visible ? scene.cloudModel : null
        }
    }
}
