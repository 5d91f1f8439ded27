import QtQuick
import Corvane.UI

// The standard card: panel fill with a soft accent glow in its top-leading corner and a highlight
// fading down to the middle, a hairline border, everything clipped to the rounded outline. An
// `interactive` card answers the pointer: brighter glow, accent border, a shadow and a 2-point
// lift, easing out over 0.16 s (at once under reduced motion). The content brings its own padding.
// `clipsContent: false` leaves out the clip (a layer) for content that stays clear of the corners,
// as a panel's does.
Item {
    id: card

    property color accent: Theme.palette.brand
    property real cornerRadius: 16
    property bool interactive: false
    property bool clipsContent: true
    default property alias contentData: holder.data

    readonly property bool hovering: interactive && hover.hovered
    property real glow: hovering ? 0.22 : 0.15
    property real lift: hovering ? 2 : 0
    property real shadowStrength: hovering ? 1 : 0
    property color borderColor: hovering ? Theme.withOpacity(accent, 0.42) : Theme.surface.hairline

    Behavior on glow { enabled: !Theme.reduceMotion; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
    Behavior on lift { enabled: !Theme.reduceMotion; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
    Behavior on shadowStrength { enabled: !Theme.reduceMotion; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
    Behavior on borderColor { enabled: !Theme.reduceMotion; ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

    implicitWidth: holder.implicitWidth
    implicitHeight: holder.implicitHeight

    HoverHandler {
        id: hover
        enabled: card.interactive
    }

    // The shadow: an opaque copy of the outline, hidden under the card, casting the card shadow.
    ContinuousShape {
        id: shadowCaster
        width: card.width
        height: card.height
        y: -card.lift
        visible: card.shadowStrength > 0
        opacity: card.shadowStrength
        cornerRadius: card.cornerRadius
        fillColor: Theme.surface.panel
        layer.enabled: visible && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: ShadowEffect {
            color: Theme.cardShadow
            shadowRadius: 14
            verticalOffset: 6
        }
    }

    Item {
        id: body
        width: card.width
        height: card.height
        y: -card.lift
        layer.enabled: card.clipsContent && GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
        layer.effect: ClipMask { cornerRadius: card.cornerRadius }

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: card.cornerRadius
            fillColor: Theme.surface.panel
            fills: [
                { type: "radial", center: Qt.point(0, 0), startRadius: 4, endRadius: 360,
                  stops: [[0, Theme.withOpacity(card.accent, card.glow)], [1, Theme.withOpacity(card.accent, 0)]] },
                { type: "linear", from: Qt.point(0.5, 0), to: Qt.point(0.5, 0.5),
                  stops: [[0, Theme.surface.cardHighlight], [1, Theme.withOpacity(Theme.surface.cardHighlight, 0)]] }
            ]
        }
        ContentArea {
            id: holder
            anchors.fill: parent
        }
        // A one-point border of which the clip keeps the inner half.
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: card.cornerRadius
            strokeColor: card.borderColor
            strokeWidth: 0.5
        }
    }
}
