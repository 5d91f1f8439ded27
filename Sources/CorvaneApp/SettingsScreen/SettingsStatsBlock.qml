import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The statistics row: three or four metric cards (setup, modules, scope, protection) from the
// frame's `stats`, accents given as theme tokens.
MetricMosaicStrip {
    id: strip

    property var stats: []

    objectName: "settingsStats"
    // The strip resolves the tokens in each cell, so a change of appearance keeps the cells.
    items: stats
}
