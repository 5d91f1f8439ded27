import QtQuick
import QtQuick.Templates as T
import Corvane.UI

// One on/off tile of a settings chip grid: the glyph at the leading edge (the chip's own symbol,
// or the check pair), the title on one line, the fill and outline of its state. A click anywhere
// on it, or Space while it has focus, emits `flipped(chip)`; the block hands the chip's wanted
// value to the view model and the chip redraws from the next presentation.
T.AbstractButton {
    id: tile

    property var chip: ({})
    // The chip's values; empty while a grid's delegate is being torn down.
    readonly property var spec: chip ?? ({})
    readonly property bool isOn: spec.on ?? false

    signal flipped(var chip)

    objectName: "chip_" + (spec.key ?? "") + "_" + (spec.rawValue !== undefined && spec.rawValue !== "" ? spec.rawValue : "flag")
    text: spec.title ?? ""
    leftPadding: 36
    rightPadding: 12
    topPadding: 9
    bottomPadding: 9
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focusPolicy: Qt.StrongFocus
    hoverEnabled: false
    onClicked: tile.flipped(tile.chip)

    Accessible.role: Accessible.Button
    Accessible.name: spec.title ?? ""
    Accessible.description: Metrics.controlAccessibleDescription(spec.accessibilityValue ?? "", spec.accessibilityHint ?? "")

    background: Item {
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 8
            fillColor: tile.isOn ? Theme.palette.brandSoft : Theme.surface.control
            strokeColor: tile.isOn ? Theme.withOpacity(Theme.palette.brand, 0.22) : Theme.surface.hairline
            strokeWidth: 1
        }
        FocusRing {
            shown: tile.visualFocus
            controlRadius: 8
        }
        SymbolIcon {
            objectName: "chipGlyph"
            x: 12
            width: 16
            anchors.verticalCenter: parent.verticalCenter
            name: tile.spec.glyph ?? "circle"
            pointSize: 13
            weight: Font.DemiBold
            color: tile.isOn ? Theme.palette.brand : Theme.ink.tertiary
            Accessible.ignored: true
        }
    }
    contentItem: Text {
        text: tile.text
        textFormat: Text.PlainText
        font: Theme.typo.labelStrong
        color: tile.isOn ? Theme.ink.primary : Theme.ink.secondary
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
