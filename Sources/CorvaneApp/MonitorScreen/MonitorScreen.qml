import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The live monitor: the page header with the pause button, the status row, the four vitals tiles
// and the four live graph cards. Everything shown comes from the engine's presentation (built by
// the monitor presenter); the screen starts the engine when it is made and stops it when it goes,
// so a new visit starts with a new engine and empty graphs.
ScreenFrame {
    id: screen
    objectName: "monitorScreen"

    // The screen's own sampler, made with it (tests give one reading a fixed source).
    property QtObject engine: null
    readonly property var presentation: engine ? engine.presentation : ({})
    // The whole page's height, for captures that show all of it.
    readonly property real pageHeight: flickable.contentHeight

    eyebrow: presentation.eyebrow ?? ""
    title: presentation.title ?? ""
    summary: presentation.summary ?? ""
    trailing: pauseButton

    Component.onCompleted: if (engine) engine.start()
    Component.onDestruction: if (engine) engine.stop()

    // Redrawn at every reading while the window is in use, more sparingly at rest.
    Binding {
        target: screen.engine
        property: "windowAtRest"
        value: !DecorMotion.windowInUse
        when: screen.engine !== null
    }

    Component {
        id: pauseButton
        GhostButton {
            objectName: "pauseButton"
            text: screen.presentation.pauseText ?? ""
            Accessible.name: screen.presentation.pauseAccessibilityLabel ?? ""
            Accessible.description: screen.presentation.pauseAccessibilityHint ?? ""
            contentItem: Row {
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: screen.presentation.pauseSymbol ?? "pause.fill"
                    pointSize: 12
                    color: Theme.ink.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.presentation.pauseText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.control
                    color: Theme.ink.primary
                }
            }
            onClicked: if (screen.engine) screen.engine.togglePause()
        }
    }

    // Status row: read-only badge, Live or Paused, the sampling window and the last reading's time.
    RowLayout {
        objectName: "monitorStatusRow"
        Layout.fillWidth: true
        spacing: 12

        Item {
            objectName: "readOnlyBadge"
            implicitWidth: badgeRow.implicitWidth + 24
            implicitHeight: badgeRow.implicitHeight + 12
            Accessible.role: Accessible.StaticText
            Accessible.name: screen.presentation.readOnlyAccessibilityLabel ?? ""
            Accessible.description: screen.presentation.readOnlyAccessibilityValue ?? ""

            ContinuousShape {
                anchors.fill: parent
                cornerRadius: height / 2
                fillColor: Theme.palette.brandSoft
                strokeColor: Theme.surface.hairline
                strokeWidth: 1
            }
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 8
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "eye"
                    pointSize: 12
                    color: Theme.palette.brand
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.presentation.readOnlyText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.labelStrong
                    color: Theme.ink.primary
                    Accessible.ignored: true
                }
            }
        }
        Pill {
            objectName: "livePill"
            text: screen.presentation.livePillText ?? ""
            tone: screen.presentation.livePillTone ?? "brand"
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
        Text {
            text: screen.presentation.windowLabel ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.tertiary
        }
        Text {
            objectName: "updatedText"
            visible: text.length > 0
            text: screen.presentation.updatedText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.mono
            color: Theme.ink.quaternary
        }
    }

    // Vitals.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        EyebrowHeader {
            eyebrow: screen.presentation.vitalsEyebrow ?? ""
            title: screen.presentation.vitalsTitle ?? ""
        }
        MetricMosaicStrip {
            objectName: "vitalsStrip"
            items: (screen.presentation.tiles ?? []).map(tile => ({
                label: tile.label, value: tile.value, detail: tile.detail, icon: tile.icon,
                accent: { group: "palette", name: tile.accent }
            }))
        }
    }

    // Live graphs.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        EyebrowHeader {
            eyebrow: screen.presentation.graphsEyebrow ?? ""
            title: screen.presentation.graphsTitle ?? ""
            trailing: Component {
                Text {
                    objectName: "samplingText"
                    text: screen.presentation.graphsTrailing ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
        GridLayout {
            id: grid
            objectName: "graphGrid"
            Layout.fillWidth: true
            columns: Math.max(1, Metrics.gridColumnCount(width, true))
            columnSpacing: 12
            rowSpacing: 12

            // Cards are made per position: every sample republishes the list, and the cards update
            // in place instead of being discarded and made again.
            Repeater {
                model: (screen.presentation.cards ?? []).length
                delegate: MonitorGraphCard {
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredWidth: Metrics.gridColumnWidth(grid.width, true)
                    Layout.alignment: Qt.AlignTop
                    card: (screen.presentation.cards ?? [])[index] ?? ({})
                    engine: screen.engine
                }
            }
        }
    }
}
