import QtQuick
import Corvane.UI

// A care module among the tools page's shortcuts: the tool card's look with the module's own
// title, a larger icon tile, a taller minimum and the arrow in the module's accent.
ToolCard {
    iconSize: 36
    minimumHeight: 96
    arrowColor: (Theme.modules[module] ?? Theme.modules.fallback).accent
}
