import QtQuick
import QtQuick.Layouts
import Corvane.UI

// Busy bars, animated numbers, metric tiles, aura, pulse dots, ring gauges and the backdrop.
Rectangle {
    id: root
    width: 1100
    height: column.implicitHeight + 48
    color: Theme.surface.canvas

    ColumnLayout {
        id: column
        x: 24; y: 24
        width: root.width - 48
        spacing: 24

        RowLayout {
            spacing: 28
            GlideBars { objectName: "glide"; barCount: 7; barWidth: 3; maxHeight: 16; color: Theme.palette.brand }
            GlideBars { objectName: "glideEmpty"; barCount: 0 }
            AnimatedNumberText { objectName: "number"; value: 82; font: Theme.typo.score; color: Theme.ink.primary }
            PulseDot { objectName: "pulse"; size: 10; color: Theme.palette.mint }
            PulseDot { objectName: "workPulse"; showsWork: true; size: 8; color: Theme.palette.danger }
        }

        RowLayout {
            spacing: 16
            MetricTile { objectName: "metricTile"; Layout.preferredWidth: 220; label: "CPU LOAD"; value: "23%"; icon: "cpu"; tone: "neutral" }
            MetricTile { Layout.preferredWidth: 220; label: "HEALTH"; value: "92"; icon: "checkmark.seal"; tone: "brand" }
            MetricTile { Layout.preferredWidth: 220; label: "SWAP"; value: "4.1 GB"; icon: "memorychip"; tone: "energy" }
            MetricTile { Layout.preferredWidth: 220; label: "THREATS"; value: "1,234,567,890"; icon: "exclamationmark.triangle"; tone: "danger" }
        }

        RowLayout {
            spacing: 24
            Rectangle {
                objectName: "hero"
                Layout.preferredWidth: 520
                Layout.preferredHeight: 220
                radius: 20
                layer.enabled: true
                layer.effect: ClipMask { cornerRadius: 20 }
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.heroGradient[0] }
                    GradientStop { position: 0.5; color: Theme.heroGradient[1] }
                    GradientStop { position: 1; color: Theme.heroGradient[2] }
                }
                AmbientAura { objectName: "aura"; colors: [Theme.palette.mint, Theme.palette.violet]; intensity: 0.7 }
                RingGauge {
                    objectName: "ring72"
                    anchors.centerIn: parent
                    width: 150; height: 150
                    progress: 0.72
                    lineWidth: 12
                    tint: Theme.palette.mint
                    trackOpacity: 0.12
                    Text { text: "72"; font: Theme.typo.score; color: "white" }
                }
            }
            RingGauge { objectName: "ring0"; Layout.preferredWidth: 90; Layout.preferredHeight: 90; progress: 0; lineWidth: 8 }
            RingGauge { Layout.preferredWidth: 90; Layout.preferredHeight: 90; progress: 0.35; lineWidth: 8; tint: Theme.palette.sky
                Text { text: "35%"; font: Theme.typo.label; color: Theme.ink.secondary } }
            RingGauge { objectName: "ringFull"; Layout.preferredWidth: 90; Layout.preferredHeight: 90; progress: 1.7; lineWidth: 8; tint: Theme.palette.coral }
            RingGauge { objectName: "ringFollowing"; Layout.preferredWidth: 90; Layout.preferredHeight: 90; progress: 0.2; lineWidth: 8; follows: true }
        }

        AuroraBackdrop {
            objectName: "backdrop"
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            Text { anchors.centerIn: parent; text: "Aurora backdrop"; font: Theme.typo.headline; color: Theme.ink.secondary }
        }
    }
}
