import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The results area while the running scan works on this module or still has it queued. `block` is
// the presenter's map.
Panel {
    id: root

    property var block: ({})
    property string module: "clean"
    readonly property var style: Theme.modules[module] ?? Theme.modules.fallback

    padded: false
    Accessible.role: Accessible.Grouping
    Accessible.name: block.accessibilityLabel ?? ""
    Accessible.description: block.accessibilityValue ?? ""

    Item {
        anchors.fill: parent
        implicitWidth: blockRow.implicitWidth + 32
        implicitHeight: blockRow.implicitHeight + 32

        ContinuousShape {
            anchors.fill: parent
            fills: [{ type: "radial", center: Qt.point(0, 0.5), startRadius: 10, endRadius: 260,
                      stops: [[0, Theme.withOpacity(root.style.accent, 0.08)], [1, Theme.withOpacity(root.style.accent, 0)]] }]
            Accessible.ignored: true
        }
        RowLayout {
            id: blockRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16
            ModuleIconTile {
                module: root.module
                size: 46
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "progressBlockTitle"
                    text: root.block.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.title
                    color: Theme.ink.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: root.block.detail ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Text {
                    Layout.fillWidth: true
                    visible: (root.block.workText ?? "") !== ""
                    text: root.block.workText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mono
                    color: Theme.ink.tertiary
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
            Pill {
                text: root.block.pillText ?? ""
                tone: root.block.pillTone ?? "soft"
            }
        }
    }
}
