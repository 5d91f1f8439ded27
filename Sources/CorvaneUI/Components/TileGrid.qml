import QtQuick
import Corvane.UI

// Cards of one width in rows, as many to a row as fit the card grid's minimum (250, or 320 for tool
// cards), or `fixedColumns` to a row when set: a layout cell that takes its width from the layout and gives back only its height. Each
// delegate sets `width: <grid>.tileWidth`. The cards sit in a positioner, never in a Quick layout of
// their own: a layout that holds a Repeater's delegates can lay out a delegate the Repeater has
// just destroyed when the model changes while the window is being laid out, and Qt 6.4 then crashes;
// and the column count follows this cell's width, which no card's size feeds back into.
Item {
    id: root

    property alias model: repeater.model
    property alias delegate: repeater.delegate
    property bool toolCards: false
    property int fixedColumns: 0
    property real spacing: 12
    property real rowSpacing: spacing
    readonly property int columns: fixedColumns > 0 ? fixedColumns : Math.max(1, Metrics.gridColumnCount(width, toolCards))
    readonly property real tileWidth: Math.max(0, (width - spacing * (columns - 1)) / columns)
    readonly property alias count: repeater.count

    implicitHeight: grid.height

    Grid {
        id: grid
        width: root.width
        columns: root.columns
        rowSpacing: root.rowSpacing
        columnSpacing: root.spacing
        Repeater { id: repeater }
    }
}
