import QtQuick
import QtQuick.Layouts
import Corvane.UI
import "MenuTone.js" as Tone

// The menu-bar agent's popover, 340 points wide: header (brand, status line, health pill and
// score), at most one note, the live content (monitors, schedule, alerts and recent activity in a
// scroll area of at most 430 points, less where the view is shorter than it asks, or a loading
// block before the first dashboard), the quick actions and the footer. Every text, colour token,
// enabled state and sparkline point comes from `presentation` (built by MenuPopoverPresenter);
// this file lays it out and reports which control was pressed. Outside data (alert and activity texts) is shown as plain text.
Rectangle {
    id: view

    property var presentation: ({})
    readonly property var p: presentation ?? ({})

    // A tapped alert or a grid button: the action's raw value ("reviewMalware").
    signal quickAction(string action)
    signal scanRequested()
    signal cancelRequested()
    signal refreshRequested()
    signal openMainApp()
    signal quit()

    function footerPressed(action) {
        switch (action) {
        case "openMainApp": view.openMainApp(); break
        case "refresh": view.refreshRequested(); break
        case "quit": view.quit(); break
        }
    }

    width: 340
    implicitWidth: 340
    implicitHeight: stack.implicitHeight
    color: Theme.surface.canvas

    // Laid out in the view's height: shorter than it asks for (a small screen), the live content
    // gives up its height first and scrolls, so the quick actions and the footer always show.
    ColumnLayout {
        id: stack
        anchors.fill: parent
        spacing: 0

        // ---- Header
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24
            color: Theme.surface.panel
            RowLayout {
                id: header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                BrandMarkTile { size: 30 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        text: view.p.wordmark ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.wordmark
                        color: Theme.ink.primary
                    }
                    Text {
                        objectName: "statusLine"
                        Layout.fillWidth: true
                        text: view.p.statusLine ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        wrapMode: Text.Wrap
                    }
                }
                HealthPill { pill: view.p.healthPill ?? ({}) }
                ColumnLayout {
                    visible: view.p.hasScore ?? false
                    spacing: 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: view.p.scoreAccessibilityLabel ?? ""
                    Text {
                        Layout.alignment: Qt.AlignRight
                        text: view.p.scoreText ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.metricLarge
                        color: Theme.ink.primary
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.alignment: Qt.AlignRight
                        text: view.p.scoreCaption ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.quaternary
                        Accessible.ignored: true
                    }
                }
            }
        }
        Hairline {}

        // ---- Note
        NoteRow {
            readonly property var note: view.p.note ?? ({})
            visible: note.shown ?? false
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            icon: note.icon ?? ""
            text: note.text ?? ""
            tint: Tone.color(Theme, note.tint, Theme.ink.tertiary)
        }

        // ---- Content: loading block
        Item {
            visible: view.p.loading ?? true
            Layout.fillWidth: true
            implicitHeight: loadingColumn.implicitHeight + 56
            Column {
                id: loadingColumn
                anchors.centerIn: parent
                spacing: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 16
                    running: true
                    accessibleName: view.p.loadingAccessibilityLabel ?? ""
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: view.p.loadingText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }

        // ---- Content: the scroll area
        Flickable {
            id: scroller
            objectName: "contentScroller"
            visible: !(view.p.loading ?? true)
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.preferredHeight: Math.min(contentHeight, 430)
            Layout.maximumHeight: Math.min(contentHeight, 430)
            contentWidth: width
            contentHeight: content.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: content
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: view.p.monitorRows ?? []
                        MonitorRow {
                            required property var modelData
                            objectName: "monitorRow_" + (modelData.id ?? "")
                            Layout.fillWidth: true
                            row: modelData
                        }
                    }
                    EmptyBlock {
                        readonly property var block: view.p.monitorsEmpty ?? ({})
                        visible: block.shown ?? false
                        Layout.fillWidth: true
                        icon: block.icon ?? ""
                        title: block.title ?? ""
                        detail: block.detail ?? ""
                    }
                }

                MenuScheduleRow {
                    objectName: "scheduleRow"
                    Layout.fillWidth: true
                    schedule: view.p.schedule ?? ({})
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SectionLabel { label: view.p.alertsLabel ?? ({}) }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Repeater {
                            model: view.p.alerts ?? []
                            AlertRow {
                                required property var modelData
                                objectName: "alertRow_" + (modelData.id ?? "")
                                Layout.fillWidth: true
                                alert: modelData
                                onClicked: view.quickAction(modelData.action)
                            }
                        }
                    }
                    EmptyBlock {
                        readonly property var block: view.p.alertsEmpty ?? ({})
                        visible: block.shown ?? false
                        Layout.fillWidth: true
                        icon: block.icon ?? ""
                        title: block.title ?? ""
                        detail: block.detail ?? ""
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SectionLabel { label: view.p.activityLabel ?? ({}) }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Repeater {
                            model: view.p.activity ?? []
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 8
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData
                                SymbolIcon {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: 5
                                    name: "circle.fill"
                                    color: Theme.ink.quaternary
                                    pointSize: 4
                                    Accessible.ignored: true
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData
                                    textFormat: Text.PlainText
                                    font: Theme.typo.label
                                    color: Theme.ink.secondary
                                    wrapMode: Text.Wrap
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                    EmptyBlock {
                        readonly property var block: view.p.activityEmpty ?? ({})
                        visible: block.shown ?? false
                        Layout.fillWidth: true
                        icon: block.icon ?? ""
                        title: block.title ?? ""
                        detail: block.detail ?? ""
                    }
                }
            }

            // The scroll indicator, shown while there is more to scroll.
            Rectangle {
                parent: scroller
                visible: scroller.contentHeight > scroller.height
                anchors.right: parent.right
                anchors.rightMargin: 3
                y: scroller.visibleArea.yPosition * scroller.height
                width: 4
                height: scroller.visibleArea.heightRatio * scroller.height
                radius: 2
                color: Theme.ink.quaternary
                opacity: 0.6
            }
        }
        Hairline {}

        // ---- Quick actions
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: actions.implicitHeight + 32
            color: Theme.surface.panel
            ColumnLayout {
                id: actions
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                MenuActionButton {
                    readonly property var spec: view.p.primaryButton ?? ({})
                    objectName: "primaryButton"
                    visible: spec.shown ?? false
                    Layout.fillWidth: true
                    filled: true
                    symbol: spec.icon ?? ""
                    text: spec.title ?? ""
                    enabled: spec.enabled ?? false
                    toolTipText: spec.tooltip ?? ""
                    Accessible.name: spec.accessibilityLabel ?? ""
                    Accessible.description: spec.accessibilityHint ?? ""
                    onClicked: spec.cancels ? view.cancelRequested() : view.scanRequested()
                }
                GridLayout {
                    visible: (view.p.actionButtons ?? []).length > 0
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 8
                    rowSpacing: 8
                    Repeater {
                        model: view.p.actionButtons ?? []
                        MenuActionButton {
                            required property var modelData
                            objectName: "actionButton_" + modelData.action
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.minimumWidth: 10
                            Layout.alignment: Qt.AlignTop
                            filled: false
                            symbol: modelData.icon
                            text: modelData.title
                            enabled: modelData.enabled
                            toolTipText: modelData.tooltip
                            Accessible.name: modelData.accessibilityLabel
                            // A disabled button also says why it cannot act now.
                            Accessible.description: modelData.unavailableReason
                                                    ? modelData.accessibilityHint + " " + modelData.unavailableReason
                                                    : modelData.accessibilityHint
                            onClicked: view.quickAction(modelData.action)
                        }
                    }
                }
                Text {
                    objectName: "actionsHint"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: view.p.actionsHint ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    wrapMode: Text.Wrap
                }
                EmptyBlock {
                    readonly property var block: view.p.actionsEmpty ?? ({})
                    visible: block.shown ?? false
                    Layout.fillWidth: true
                    icon: block.icon ?? ""
                    title: block.title ?? ""
                    detail: block.detail ?? ""
                }
            }
        }
        Hairline {}

        // ---- Footer
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 24
            color: Theme.surface.panel
            RowLayout {
                id: footer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8
                FooterButton {
                    readonly property var spec: (view.p.footer ?? [])[0] ?? ({})
                    objectName: "footerButton_" + (spec.action ?? "")
                    symbol: spec.icon ?? ""
                    title: spec.title ?? ""
                    onClicked: view.footerPressed(spec.action)
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Repeater {
                    model: (view.p.footer ?? []).slice(1)
                    FooterButton {
                        required property var modelData
                        objectName: "footerButton_" + modelData.action
                        symbol: modelData.icon
                        title: modelData.title
                        onClicked: view.footerPressed(modelData.action)
                    }
                }
            }
        }
    }
}
