import QtQuick
import QtQuick.Layouts
import Corvane.UI

// One live graph: the title with each series' latest value and the trend pill, the graph area (the
// drawing, the first-sample state or the unavailable state) and the window footer. Texts come from
// the card's presentation; the drawing for the canvas's width comes from the engine's plot. The
// card speaks as one element: its label and summary. In a card of two series the second line is
// dashed, and the header's and the legend's keys are short lines drawn the same way, so the two can
// be told apart without their colours. The values, grid lines, series and legend entries are made
// per position, so each sample updates them in place rather than discarding and making them again.
Panel {
    id: root

    // A series' key: a short line in its colour, solid or dashed like its line in the graph.
    component SeriesKey: Row {
        property color accent
        property bool dashed: false
        objectName: dashed ? "seriesKeyDashed" : "seriesKeySolid"
        spacing: 2
        Repeater {
            model: parent.dashed ? 3 : 1
            delegate: Rectangle {
                width: parent.dashed ? 4 : 16
                height: 2
                radius: 1
                color: parent.accent
            }
        }
    }

    // The card's presentation (index, title, state, values, trendText, ...).
    property var card: ({})
    property QtObject engine: null
    readonly property real canvasHeight: 128
    readonly property var plot: engine && card.state === "graph" && canvas.width > 0
                                ? engine.plot(card.index, canvas.width, canvasHeight) : ({})

    objectName: "graphCard_" + (card.index ?? 0)
    padded: false
    // Everything inside stays 16 points clear of the corners and changes with every sample.
    clipsContent: false
    implicitHeight: body.implicitHeight + 32
    Accessible.role: Accessible.Graphic
    Accessible.name: card.accessibilityLabel ?? ""
    Accessible.description: card.accessibilitySummary ?? ""

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        // Header: the title gives way (it wraps) so the values and the trend pill keep their room.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "graphTitle"
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                text: root.card.title ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme.ink.primary
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            Row {
                spacing: 8
                Repeater {
                    model: (root.card.values ?? []).length
                    delegate: Row {
                        required property int index
                        readonly property var modelData: root.card.values[index] ?? ({})
                        spacing: 6
                        SeriesKey {
                            visible: modelData.showsDot ?? false
                            anchors.verticalCenter: parent.verticalCenter
                            accent: Theme.palette[modelData.accent] ?? "transparent"
                            dashed: modelData.dashed ?? false
                        }
                        Text {
                            text: modelData.text ?? ""
                            textFormat: Text.PlainText
                            font: Theme.typo.monoStrong
                            color: Theme.ink.primary
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                    }
                }
            }
            Pill {
                objectName: "trendPill"
                visible: (root.card.trendText ?? "").length > 0
                text: root.card.trendText ?? ""
                tone: root.card.trendTone ?? "soft"
                Accessible.ignored: true
            }
        }

        // Graph area.
        Item {
            id: canvas
            objectName: "graphArea"
            Layout.fillWidth: true
            Layout.preferredHeight: root.canvasHeight
            Accessible.ignored: true

            Item {
                anchors.fill: parent
                visible: root.card.state === "graph"

                Repeater {
                    model: (root.plot.gridLines ?? []).length
                    delegate: Rectangle {
                        required property int index
                        readonly property real modelData: root.plot.gridLines[index] ?? 0
                        x: 0
                        y: modelData - 0.5
                        width: canvas.width
                        height: 1
                        color: index === 3 ? Theme.surface.hairlineStrong : Theme.surface.hairline
                    }
                }
                Repeater {
                    model: (root.plot.series ?? []).length
                    delegate: Item {
                        required property int index
                        readonly property var modelData: root.plot.series[index] ?? ({})
                        readonly property color accent: Theme.palette[modelData.accent] ?? "transparent"
                        anchors.fill: parent

                        PlotSeries {
                            anchors.fill: parent
                            line: modelData.line ?? []
                            area: modelData.area ?? []
                            strokeColor: accent
                            strokeWidth: 1.75
                            dashed: modelData.dashed ?? false
                            areaTopColor: Theme.withOpacity(accent, 0.2)
                            areaBottomColor: Theme.withOpacity(accent, 0.02)
                        }
                        Rectangle {
                            x: modelData.endX - 2.5
                            y: modelData.endY - 2.5
                            width: 5
                            height: 5
                            radius: 2.5
                            color: accent
                        }
                    }
                }
                Text {
                    x: 8
                    y: 2
                    text: root.card.axisLabel ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mono
                    color: Theme.ink.quaternary
                }
            }

            // First-sample state.
            Item {
                objectName: "firstSampleState"
                anchors.fill: parent
                visible: root.card.state === "firstSample"
                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 6
                    fillColor: Theme.withOpacity(Theme.surface.control, 0.5)
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: parent.parent.visible
                        size: 16
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.card.collectingTitle ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.card.collectingDetail ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.quaternary
                    }
                }
            }

            // Unavailable state.
            Item {
                objectName: "unavailableState"
                anchors.fill: parent
                visible: root.card.state === "unavailable"
                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 6
                    fillColor: Theme.surface.inset
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    SymbolIcon {
                        name: "slash.circle"
                        pointSize: 16
                        weight: Font.Light
                        color: Theme.ink.tertiary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.card.unavailableMessage ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // Footer: the window's ends, and under them the colour key of a card of two series, so a
        // narrow card keeps "now" inside it.
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: root.card.footerLeading ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.mono
                color: Theme.ink.quaternary
            }
            Item { Layout.fillWidth: true }
            Text {
                text: root.card.footerTrailing ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.mono
                color: Theme.ink.quaternary
            }
        }
        Row {
            visible: (root.card.legend ?? []).length > 0
            Layout.alignment: Qt.AlignHCenter
            spacing: 14
            Repeater {
                model: (root.card.legend ?? []).length
                delegate: Row {
                    required property int index
                    readonly property var modelData: root.card.legend[index] ?? ({})
                    objectName: "graphLegendEntry"
                    spacing: 6
                    SeriesKey {
                        anchors.verticalCenter: parent.verticalCenter
                        accent: Theme.palette[modelData.accent] ?? "transparent"
                        dashed: modelData.dashed ?? false
                    }
                    Text {
                        text: modelData.label ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.mono
                        color: Theme.ink.secondary
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
