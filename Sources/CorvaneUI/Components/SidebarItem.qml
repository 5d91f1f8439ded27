import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// One navigation row: symbol tile, title and an optional count badge, tinted by `accent` when
// selected and softly highlighted under the pointer (no animation). Clicking anywhere in the row
// emits `clicked` and runs `clickAction` when one is given; so do Space, Return and Enter while it
// holds the keyboard focus, which the focus ring shows. In a short column the row gives up part of
// its padding.
T.Button {
    id: row

    property string title
    property string symbol: "circle" // the row's symbol name (the button already has an `icon`)
    property bool isSelected: false
    property var badge: undefined
    property color accent: Theme.palette.brand
    property var clickAction: null // run on click (the button already has an `action`)
    readonly property bool hasBadge: badge !== undefined && badge !== null
    readonly property bool isHovering: hovered
    readonly property string accessibilityValue: Metrics.sidebarAccessibilityValue(isSelected, badge)

    hoverEnabled: true
    leftPadding: 6
    rightPadding: 8
    // Five points above and below the content; a layout short of room may give the row as little
    // as two (`leastHeight`), and the content stays centred in what it gets. The implicit height
    // keeps the full padding, so the row's size never follows the height it was given.
    readonly property real leastHeight: implicitContentHeight + 4
    topPadding: Math.max(0, Math.min(5, (height - implicitContentHeight) / 2))
    bottomPadding: topPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + 10
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumHeight: leastHeight
    Layout.maximumHeight: implicitHeight
    onClicked: if (typeof clickAction === "function") clickAction()
    Keys.onReturnPressed: event => row.pressFromKeyboard(event)
    Keys.onEnterPressed: event => row.pressFromKeyboard(event)
    // Space too presses only while the ring shows.
    Keys.onSpacePressed: event => { event.accepted = !row.visualFocus }

    function pressFromKeyboard(event) {
        // With a modifier the key is a shortcut of the page (Ctrl+Return), not this button's; and
        // a focus nothing shows (left by a click, or given back when a dialog closed) takes no
        // key, which goes on to the page or the dialog.
        if ((event.modifiers & ~Qt.KeypadModifier) || !visualFocus) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat && enabled) clicked()
    }

    FocusRing {
        z: 1
        shown: row.visualFocus
        controlRadius: 8
        anchors.margins: 1
        cornerRadius: 7
    }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: accessibilityValue + ". " + Metrics.sidebarAccessibilityHint(title)
    Accessible.selectable: true
    Accessible.selected: isSelected

    background: ContinuousShape {
        cornerRadius: 8
        fillColor: !row.isSelected && row.isHovering ? Theme.surface.control : "transparent"
        fills: row.isSelected ? [{ type: "linear", from: Qt.point(0, 0.5), to: Qt.point(1, 0.5),
                                   stops: [[0, Theme.withOpacity(row.accent, 0.20)], [1, Theme.withOpacity(row.accent, 0.09)]] }]
                              : []
    }

    contentItem: RowLayout {
        spacing: 9

        Item {
            objectName: "navTile"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 7
                fillColor: row.isSelected ? Theme.withOpacity(row.accent, 0.20)
                          : row.isHovering ? Theme.withOpacity(row.accent, 0.12) : "transparent"
                strokeColor: row.isSelected ? Theme.withOpacity(row.accent, 0.28) : "transparent"
                strokeWidth: row.isSelected ? 1 : 0
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: row.symbol
                pointSize: 12
                weight: Font.Medium
                color: row.isSelected || row.isHovering ? row.accent : Theme.withOpacity(row.accent, 0.86)
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: row.isSelected ? Theme.typo.control : Theme.typo.body
            color: row.isSelected ? Theme.ink.primary : Theme.ink.secondary
            Accessible.ignored: true
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Item {
            visible: row.hasBadge
            implicitWidth: badgeText.implicitWidth + 10
            implicitHeight: badgeText.implicitHeight + 2
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 6
                fillColor: row.isSelected ? Theme.surface.panel : Theme.surface.control
            }
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: row.hasBadge ? row.badge : ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: row.isSelected ? row.accent : Theme.ink.secondary
                Accessible.ignored: true
            }
        }
    }
}
