import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The storage map's size preview below the interactive map: the header, then either the empty
// state naming the scan that fills it, or a panel with the eight largest findings as one colour
// bar over a colour-keyed list of names and sizes. Everything shown comes from the screens'
// `storageMapPreview`; the block issues no operation.
ColumnLayout {
    id: block
    objectName: "storageMapBlock"

    // The screens' objects (`Screens`, or a stand-in with `storageMapPreview` in tests).
    property var screens: null
    readonly property var presentation: screens && screens.storageMapPreview ? screens.storageMapPreview.presentation : ({})
    readonly property var rows: presentation.rows ?? []

    Layout.fillWidth: true
    spacing: 12

    function tokenColor(token) {
        if (!token || !token.group) return Theme.ink.primary
        const base = Theme[token.group][token.name]
        return token.opacity < 1 ? Theme.withOpacity(base, token.opacity) : base
    }

    EyebrowHeader {
        Layout.fillWidth: true
        eyebrow: block.presentation.eyebrow ?? ""
        title: block.presentation.title ?? ""
    }

    EmptyState {
        objectName: "storageMapPreviewEmpty"
        visible: block.presentation.isEmpty ?? true
        icon: block.presentation.emptySymbol || "chart.pie"
        title: block.presentation.emptyTitle ?? ""
        detail: block.presentation.emptyDetail ?? ""
    }

    Panel {
        objectName: "storageMapPreviewPanel"
        visible: !(block.presentation.isEmpty ?? true)
        padded: false
        Layout.fillWidth: true
        implicitHeight: preview.implicitHeight + 32
        Accessible.role: Accessible.Grouping
        Accessible.name: block.presentation.accessibilityLabel ?? ""
        Accessible.description: block.presentation.accessibilityValue ?? ""

        ColumnLayout {
            id: preview
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            TreemapBar {
                id: previewBar
                objectName: "storageMapPreviewBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                segments: block.rows.map(row => ({ label: row.name, weight: row.weight, tone: block.tokenColor(row.color) }))
            }
            // The bar's labels: every segment wide enough for a short word carries its name under it,
            // cut to the segment's width; the colour-keyed list below names them all.
            Item {
                objectName: "storageMapPreviewBarLabels"
                Layout.fillWidth: true
                Layout.topMargin: -6
                implicitHeight: barLabelMetrics.height
                clip: true
                Accessible.ignored: true
                FontMetrics {
                    id: barLabelMetrics
                    font: Theme.typo.label
                }
                Row {
                    spacing: 2
                    Repeater {
                        model: block.rows
                        delegate: Text {
                            required property var modelData
                            required property int index
                            objectName: "storageMapPreviewBarLabel"
                            width: previewBar.segmentWidths[index] ?? 0
                            // A narrow segment keeps its place in the row with an empty label.
                            text: width >= 4 * barLabelMetrics.averageCharacterWidth ? modelData.name : ""
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: Theme.ink.secondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: block.rows
                    delegate: ColumnLayout {
                        id: previewRow
                        required property var modelData
                        objectName: "storageMapPreviewRow"
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            spacing: 12
                            ContinuousShape {
                                objectName: "storageMapPreviewSwatch"
                                implicitWidth: 10
                                implicitHeight: 10
                                cornerRadius: 3
                                fillColor: block.tokenColor(previewRow.modelData.color)
                            }
                            Text {
                                Layout.fillWidth: true
                                text: previewRow.modelData.name
                                textFormat: Text.PlainText
                                font: Theme.typo.body
                                color: Theme.ink.primary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                text: previewRow.modelData.sizeText
                                textFormat: Text.PlainText
                                font: Theme.typo.monoStrong
                                color: Theme.ink.primary
                            }
                        }
                        Hairline {
                            objectName: "storageMapPreviewHairline"
                            visible: previewRow.modelData.showsHairline
                        }
                    }
                }
            }
        }
    }
}
