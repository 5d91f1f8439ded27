import QtQuick
import Corvane.UI

// The panel treatment: content on the panel fill (with the sheen unless transparency is reduced),
// a hairline border inside a 12-point rounded outline (stronger under increased contrast), and
// everything clipped to that outline. `padded` gives the content 14 points of inner spacing.
// Children are laid out in the content area; anchor them to their parent to fill it.
// `clipsContent: false` is for a panel whose content stays clear of the corners and changes
// often: the clip is a layer, rendered again (and asking for a second window frame) at every
// change of what it holds.
Item {
    id: root

    property bool padded: true
    property bool clipsContent: true
    readonly property real padding: padded ? 14 : 0
    readonly property real cornerRadius: Theme.radius.panel
    default property alias contentData: holder.data

    implicitWidth: holder.implicitWidth + 2 * padding
    implicitHeight: holder.implicitHeight + 2 * padding

    layer.enabled: clipsContent && GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
    layer.effect: ClipMask { cornerRadius: root.cornerRadius }

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: root.cornerRadius
        fillColor: Theme.surface.panel
        fills: Theme.reduceTransparency ? [] : [{ type: "solid", color: Theme.surface.sheen }]
    }

    ContentArea {
        id: holder
        anchors.fill: parent
        anchors.margins: root.padding
    }

    // Only the inner half of the one-point border shows inside the clip: 0.5 point, or 0.75 of
    // the 1.5-point border under increased contrast.
    ContinuousShape {
        anchors.fill: parent
        cornerRadius: root.cornerRadius
        strokeColor: Theme.increasedContrast ? Theme.ink.tertiary : Theme.surface.hairline
        strokeWidth: Theme.increasedContrast ? 0.75 : 0.5
    }
}
