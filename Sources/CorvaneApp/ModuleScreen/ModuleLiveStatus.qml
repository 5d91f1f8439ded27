import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The live scan card under the hero while this module is the one being scanned: state pill, stage,
// percentage, the module's detail line, the work line, the meter, three time metrics and Cancel.
// `live` is the presenter's map; Cancel asks the view model to stop the scan.
Panel {
    id: root

    property var live: ({})
    property string module: "clean"
    readonly property var style: Theme.modules[module] ?? Theme.modules.fallback
    signal cancelRequested()

    padded: false
    Accessible.role: Accessible.Grouping
    Accessible.name: live.accessibilityLabel ?? ""
    Accessible.description: live.accessibilityValue ?? ""

    Item {
        anchors.fill: parent
        implicitWidth: liveRow.implicitWidth + 32
        implicitHeight: liveRow.implicitHeight + 32

        ContinuousShape {
            anchors.fill: parent
            fills: [{ type: "radial", center: Qt.point(0, 0.5), startRadius: 10, endRadius: 400,
                      stops: [[0, Theme.withOpacity(root.style.accent, 0.10)], [1, Theme.withOpacity(root.style.accent, 0)]] }]
            Accessible.ignored: true
        }
        RowLayout {
            id: liveRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16
            ModuleIconTile {
                module: root.module
                size: 44
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Pill { text: root.live.stateLabel ?? ""; tone: "energy" }
                    Text {
                        text: root.live.stageText ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: root.live.percentText ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.monoStrong
                        color: Theme.ink.secondary
                    }
                }
                Text {
                    objectName: "liveDetail"
                    Layout.fillWidth: true
                    text: root.live.detail ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Text {
                    Layout.fillWidth: true
                    visible: (root.live.workText ?? "") !== ""
                    text: root.live.workText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mono
                    color: Theme.ink.tertiary
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
                ScanProgressMeter {
                    Layout.fillWidth: true
                    meter: root.live.meter ?? ({})
                }
            }
            // The figures change with every progress step: a positioner holds them (see TileGrid).
            Column {
                spacing: 4
                Repeater {
                    model: root.live.metrics ?? []
                    delegate: ColumnLayout {
                        id: metric
                        required property var modelData
                        width: 120
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: metric.modelData.caption
                            textFormat: Text.PlainText
                            font: Theme.typo.eyebrow
                            color: Theme.ink.tertiary
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: metric.modelData.value
                            textFormat: Text.PlainText
                            font: Theme.typo.monoStrong
                            color: Theme.ink.primary
                            maximumLineCount: 1
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: Theme.typo.monoStrong.pointSize * 0.75
                        }
                    }
                }
            }
            GhostButton {
                objectName: "liveCancel"
                symbol: "xmark.circle"
                text: root.live.cancelTitle ?? ""
                enabled: root.live.cancelEnabled ?? false
                Accessible.name: root.live.cancelAccessibilityLabel ?? ""
                Accessible.description: root.live.cancelAccessibilityHint ?? ""
                onClicked: root.cancelRequested()
            }
        }
    }
}
