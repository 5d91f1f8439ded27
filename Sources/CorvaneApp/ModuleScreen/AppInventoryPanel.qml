import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The selected application's details and the button that starts its uninstall review: image,
// name, version and publisher; signature, architecture and source pills; size, last opened and
// location rows; the note; the danger button at the foot. 320 by 430 points on a panel with a
// faint danger glow from the top trailing corner. `panel` is the presenter's map.
Panel {
    id: root

    property var panel: ({})

    signal uninstallRequested()

    padded: false
    implicitWidth: 320
    implicitHeight: 430
    Accessible.role: Accessible.Grouping
    Accessible.name: panel.accessibilityLabel ?? ""

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: root.cornerRadius
        fills: [{ type: "radial", center: Qt.point(1, 0), startRadius: 10, endRadius: 320,
                  stops: [[0, Theme.withOpacity(Theme.palette.danger, 0.06)], [1, "transparent"]] }]
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIconImage {
                Layout.alignment: Qt.AlignTop
                size: 56
                source: root.panel.icon ?? ""
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Text {
                    objectName: "appPanelName"
                    Layout.fillWidth: true
                    text: root.panel.name ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.title
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.panel.versionText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: root.panel.publisherText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: root.panel.pills ?? []
                Pill {
                    required property var modelData
                    text: modelData.text
                    tone: modelData.tone
                }
            }
        }
        Hairline {}
        Repeater {
            model: root.panel.rows ?? []
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    text: modelData.label
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.alignment: Qt.AlignBaseline
                    horizontalAlignment: Text.AlignRight
                    text: modelData.value
                    textFormat: Text.PlainText
                    font: Theme.typo.labelStrong
                    color: Theme.ink.primary
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.panel.note ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.label
            color: Theme.ink.secondary
            wrapMode: Text.Wrap
        }
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 8
        }
        PrimaryButton {
            objectName: "appReviewUninstall"
            Layout.fillWidth: true
            tone: "danger"
            symbol: "trash"
            text: root.panel.uninstallTitle ?? ""
            enabled: root.panel.uninstallEnabled ?? false
            Accessible.name: root.panel.uninstallAccessibilityLabel ?? ""
            Accessible.description: root.panel.uninstallAccessibilityHint ?? ""
            onClicked: root.uninstallRequested()
        }
    }
}
