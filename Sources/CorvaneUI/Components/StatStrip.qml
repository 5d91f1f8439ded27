import QtQuick
import QtQuick.Layouts
import Corvane.UI

// A row of stats on an unpadded panel, sharing its width, with hairline dividers between them
// (none at the ends). `items`: [{label, value, detail, tone}, ...].
Panel {
    id: root

    property var items: []

    padded: false
    Layout.fillWidth: true

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Made per position: a republished list updates its stats in place instead of destroying
        // them while the row is laid out (Qt 6.4 then crashed in the layout).
        Repeater {
            model: root.items.length
            delegate: RowLayout {
                required property int index
                readonly property var modelData: root.items[index] ?? ({})
                spacing: 0
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true

                Stat {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10
                    label: modelData.label
                    value: modelData.value
                    detail: modelData.detail
                    tone: modelData.tone ?? "neutral"
                }
                Rectangle {
                    objectName: "statDivider"
                    visible: index < root.items.length - 1
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    color: Theme.surface.hairline
                }
            }
        }
    }
}
