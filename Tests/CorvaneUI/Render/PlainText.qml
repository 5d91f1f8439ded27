import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Every component that shows text, each given the same outside name (an app or file name that
// looks like markup) in every text it shows. `sentinel` is set by the test once the scene is drawn.
Rectangle {
    id: root

    required property string name
    property url sentinel

    width: 1200
    height: column.implicitHeight + 48
    color: Theme.surface.canvas

    ColumnLayout {
        id: column
        x: 24; y: 24
        width: root.width - 48
        spacing: 16

        EyebrowHeader {
            eyebrow: root.name
            title: root.name
            trailing: Component { Pill { text: root.name } }
        }
        InlineSectionTitle { title: root.name; detail: root.name }
        StatStrip { items: [{ label: root.name, value: root.name, detail: root.name, tone: "brand" }] }
        RowLayout {
            spacing: 8
            Pill { text: root.name; tone: "danger" }
            PrimaryButton { text: root.name }
            GhostButton { text: root.name }
        }
        QuietButton { text: root.name }
        RowLayout {
            spacing: 16
            MetricTile { Layout.preferredWidth: 300; label: root.name; value: root.name; icon: "cpu" }
            AnimatedNumberText {
                value: 3
                formatter: function (number) { return root.name }
                font: Theme.typo.body
                color: Theme.ink.primary
            }
        }
        MetricMosaicStrip {
            items: [{ label: root.name, value: root.name, detail: root.name, icon: "shield", accent: Theme.palette.purple }]
        }
        RowLayout {
            spacing: 16
            Rectangle {
                Layout.preferredWidth: 600
                Layout.preferredHeight: sidebar.implicitHeight + 16
                color: Theme.surface.sidebar
                radius: 10
                ColumnLayout {
                    id: sidebar
                    x: 8; y: 4; width: 584
                    spacing: 2
                    SidebarSectionLabel { title: root.name }
                    SidebarItem { title: root.name; badge: root.name; isSelected: true }
                }
            }
            EmptyState {
                title: root.name
                detail: root.name
                actionTitle: root.name
                action: function () {}
            }
        }
        Image {
            objectName: "sentinel"
            source: root.sentinel
            Layout.preferredWidth: 4
            Layout.preferredHeight: 4
        }
    }
}
