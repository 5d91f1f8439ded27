import QtQuick
import Corvane.UI
import Corvane.App

// An application's own image at `size` points, decoded off the interface thread at that size; the
// "app" symbol stands in while there is none (no address, still loading, refused or undecodable).
Item {
    id: root

    // "image://appicon/..." from the presentation, or empty.
    property string source
    property real size: 42
    readonly property bool showsImage: image.status === Image.Ready && image.implicitWidth > 0
    readonly property bool loading: image.status === Image.Loading

    objectName: "appIcon"
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    AppIconProviderInstaller {}

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: root.showsImage
    }
    SymbolIcon {
        anchors.centerIn: parent
        visible: !root.showsImage
        name: "app"
        pointSize: root.size * 0.55
        weight: Font.Light
        color: Theme.ink.tertiary
    }
}
