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
