import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The statistics row: three or four metric cards (setup, modules, scope, protection) from the
// frame's `stats`, accents given as theme tokens.
MetricMosaicStrip {
    id: strip

    property var stats: []

    objectName: "settingsStats"
    items: stats.map(stat => ({
        label: stat.label, value: stat.value, detail: stat.detail, icon: stat.icon,
        accent: Theme[stat.accent.group][stat.accent.name]
    }))
}
