import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The page every screen of the main window lays itself out in: the aurora backdrop fixed behind a
// vertical scroll area whose column holds the screen header and then the screen's content (the
// children given to the frame), 20 points from the sides, 12 from the top and 20 from the bottom,
// 16 points apart. Children take the column's width with `Layout.fillWidth: true`.
Item {
    id: frame

    property string eyebrow
    property string title
    property var summary: undefined
    property Component trailing: null
    default property alias content: column.data
    readonly property alias flickable: scroller

    AuroraBackdrop {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        objectName: "screenScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 12 + 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: 20
            y: 12
            width: scroller.width - 40
            spacing: 16

            ScreenHeader {
                eyebrow: frame.eyebrow
                title: frame.title
                summary: frame.summary
                trailing: frame.trailing
            }
        }
    }

    // The keyboard focus moved to an item of the page outside the visible part (Tab onto a tile
    // below the fold): the page scrolls just enough to show it with its focus ring. A control
    // focused by the pointer is where the pointer is, so it moves nothing.
    function revealFocusItem() {
        const item = frame.Window.activeFocusItem
        if (!item || !frame.visible || item.visualFocus === false) return
        let inside = item.parent
        while (inside && inside !== column) inside = inside.parent
        if (!inside) return
        const margin = 8
        const top = item.mapToItem(column, 0, 0).y + column.y - margin
        const bottom = top + item.height + 2 * margin
        const last = Math.max(0, scroller.contentHeight - scroller.height)
        // Within the first page's height the page shows from its top, header included.
        if (top < scroller.contentY) scroller.contentY = bottom <= scroller.height ? 0 : Math.max(0, top)
        else if (bottom > scroller.contentY + scroller.height) scroller.contentY = Math.min(last, bottom - scroller.height)
    }

    Connections {
        target: frame.Window.window
        function onActiveFocusItemChanged() { frame.revealFocusItem() }
    }

    // The scroll indicator, shown while the content is taller than the page.
    Rectangle {
        objectName: "screenScrollIndicator"
        visible: scroller.visibleArea.heightRatio < 1
        anchors.right: parent.right
        anchors.rightMargin: 3
        y: scroller.visibleArea.yPosition * frame.height
        width: 5
        height: Math.max(24, scroller.visibleArea.heightRatio * frame.height)
        radius: 2.5
        color: Theme.withOpacity(Theme.ink.primary, 0.22)
        Accessible.ignored: true
    }
}
