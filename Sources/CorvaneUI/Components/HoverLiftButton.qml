import QtQuick
import Corvane.UI

// A card that lifts under the pointer (HoverLift) and is one push button (ButtonArea): the
// caller's content goes into the lifting body; the focus ring follows the card's corners.
ButtonArea {
    id: button

    property alias liftScale: body.liftScale
    property alias lift: body.lift
    property alias tint: body.tint
    default property alias contentData: body.contentData

    focusRingRadius: Theme.radius.card
    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight

    HoverLift {
        id: body
        anchors.fill: parent
    }
}
