import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A grid of toggle chips in adaptive columns at least `minimumColumnWidth` wide, 8 points apart,
// every column as wide as the grid allows (also when a row holds fewer chips than columns). A
// flipped chip asks the view model for the chip's wanted value: a flag under its key, or the
// membership of its raw value in the set under its key.
// The grid sits in an item whose width only the layout sets, so the columns never feed back into it.
Item {
    id: grid

    property var chips: []
    property var viewModel: null
    property real minimumColumnWidth: 150
    readonly property int columns: Math.max(1, Math.floor((width + 8) / (minimumColumnWidth + 8)))
    readonly property real columnWidth: (width - (columns - 1) * 8) / columns

    Layout.fillWidth: true
    implicitHeight: cells.height

    function flip(c) {
        if (!viewModel) return
        if (c.rawValue !== "") viewModel.setSettingMember(c.key, c.rawValue, c.next)
        else viewModel.editSetting(c.key, c.next)
    }

    Grid {
        id: cells
        width: grid.width
        columns: grid.columns
        columnSpacing: 8
        rowSpacing: 8

        Repeater {
            model: grid.chips

            SettingToggleChip {
                required property var modelData
                chip: modelData
                width: grid.columnWidth
                onFlipped: (c) => grid.flip(c)
            }
        }
    }
}
