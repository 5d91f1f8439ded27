import QtQuick
import QtQuick.Templates as T
import Corvane.UI

// Two to six labelled segments, one of them selected: `options` is a list of {value, title} and
// `currentValue` the caller's value. Clicking another segment, or Left/Right while the picker has
// focus, emits `activated(value)` with the chosen value and leaves `currentValue` to the caller.
// Segments share the width equally (`equalWidths`, the default) or each takes its label's width;
// when the picker is wider than they need they grow to fill it.
T.Control {
    id: control

    property var options: []
    property var currentValue
    property bool equalWidths: true
    property string accessibleName
    property string accessibleHint
    // False draws the labels as typed, glyph for glyph: the product font's contextual alternates
    // turn a code such as "0x55" into "0×55" (a multiplication sign), which is not what it says.
    property bool shapesLabels: true
    readonly property font labelFont: shapesLabels ? Theme.typo.control
                                                   : Qt.font({ family: Theme.typo.control.family,
                                                               pointSize: Theme.typo.control.pointSize,
                                                               weight: Theme.typo.control.weight,
                                                               preferShaping: false })
    readonly property int currentIndex: indexOf(currentValue)
    readonly property string currentTitle: currentIndex >= 0 ? String(options[currentIndex].title) : ""
    readonly property var look: Metrics.segmentedLook()
    readonly property var contentWidths: options.map(option => Math.ceil(labelMetrics.advanceWidth(String(option.title)))
                                                               + 2 * look.horizontalPadding)
    readonly property var naturalWidths: Metrics.segmentWidths(contentWidths, 0, equalWidths)
    readonly property var segmentWidths: Metrics.segmentWidths(contentWidths, availableWidth - 2 * look.inset, equalWidths)

    signal activated(var value)

    function indexOf(value) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value) return i
        }
        return -1
    }
    function choose(index) {
        if (!enabled || index < 0 || index >= options.length || index === currentIndex) return
        activated(options[index].value)
    }

    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : Metrics.controlDisabledOpacity()
    implicitWidth: naturalWidths.reduce((sum, width) => sum + width, 0) + 2 * look.inset + leftPadding + rightPadding
    implicitHeight: Math.ceil(labelMetrics.height) + 2 * look.verticalPadding + 2 * look.inset + topPadding + bottomPadding

    Accessible.role: Accessible.PageTabList
    Accessible.name: accessibleName
    Accessible.description: Metrics.controlAccessibleDescription(currentTitle, accessibleHint)
    Accessible.focusable: true

    Keys.onLeftPressed: (event) => { event.accepted = true; choose(currentIndex - 1) }
    Keys.onRightPressed: (event) => { event.accepted = true; choose(currentIndex + 1) }

    FontMetrics {
        id: labelMetrics
        font: control.labelFont
    }

    background: Item {
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: control.look.cornerRadius
            fillColor: Theme[control.look.trackFill.group][control.look.trackFill.name]
            strokeColor: Theme[control.look.trackOutline.group][control.look.trackOutline.name]
            strokeWidth: 1
        }
        FocusRing {
            shown: control.visualFocus
            controlRadius: control.look.cornerRadius
        }
    }

    contentItem: Row {
        leftPadding: control.look.inset
        topPadding: control.look.inset

        Repeater {
            model: control.options

            Item {
                id: segment

                required property var modelData
                required property int index
                readonly property bool selected: index === control.currentIndex

                objectName: "segment" + index
                width: control.segmentWidths[index] ?? 0
                height: control.availableHeight - 2 * control.look.inset
                Accessible.role: Accessible.PageTab
                Accessible.name: String(modelData.title)
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.onPressAction: control.choose(index)

                ContinuousShape {
                    anchors.fill: parent
                    visible: segment.selected
                    cornerRadius: control.look.segmentRadius
                    fillColor: Theme[control.look.selectedFill.group][control.look.selectedFill.name]
                    strokeColor: Theme[control.look.selectedOutline.group][control.look.selectedOutline.name]
                    strokeWidth: 1
                }
                Text {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 2 * control.look.horizontalPadding)
                    objectName: "segmentLabel"
                    text: String(segment.modelData.title)
                    textFormat: Text.PlainText
                    font: control.labelFont
                    color: segment.selected ? Theme[control.look.selectedLabel.group][control.look.selectedLabel.name]
                                            : Theme[control.look.label.group][control.look.label.name]
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.ignored: true
                }
                TapHandler {
                    onTapped: control.choose(segment.index)
                }
            }
        }
    }
}
