import QtQuick
import QtQuick.Layouts
import Corvane.UI

// What the scanners could not inspect: a titled panel of at most six notices and an overflow line.
// `panel` is the presenter's issues panel; messages and recoveries are outside data (plain text).
// The title row opens the card rather than standing above it: the panel sits under a section's
// own header ("Scan results"), and two headers in a row would leave that section empty-looking.
ColumnLayout {
    id: root

    property var panel: ({})

    spacing: 0

    Panel {
        objectName: "issuesCard"
        Layout.fillWidth: true
        padded: false
        implicitHeight: rows.implicitHeight
        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 14
                Layout.bottomMargin: 12
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: root.panel.eyebrow ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.panel.title ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.title
                        color: Theme.ink.primary
                        elide: Text.ElideRight
                    }
                }
                Pill {
                    objectName: "issuesCount"
                    Layout.alignment: Qt.AlignBottom
                    text: root.panel.countText ?? ""
                    tone: "energy"
                }
            }

            Hairline {}
            Repeater {
                // Made per position: a republished list updates its rows in place instead of
                // destroying them while the window is laid out (Qt 6.4 then crashed in the layout).
                model: (root.panel.rows ?? []).length
                delegate: ColumnLayout {
                    id: issue
                    required property int index
                    readonly property var modelData: (root.panel.rows ?? [])[index] ?? ({})
                    Layout.fillWidth: true
                    spacing: 0
                    RowLayout {
                        objectName: "issueRow"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 12
                        Layout.bottomMargin: 12
                        spacing: 12
                        Accessible.role: Accessible.StaticText
                        Accessible.name: issue.modelData.accessibilityLabel
                        Accessible.description: issue.modelData.message + ". " + issue.modelData.recovery
                        Item {
                            Layout.preferredWidth: 18
                            Layout.alignment: Qt.AlignTop
                            implicitHeight: icon.implicitHeight + 2
                            SymbolIcon {
                                id: icon
                                y: 2
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "info.circle"
                                color: Theme.palette.energy
                                pointSize: 12
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                Layout.fillWidth: true
                                text: issue.modelData.message
                                textFormat: Text.PlainText
                                font: Theme.typo.bodyStrong
                                color: Theme.ink.primary
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                Accessible.ignored: true
                            }
                            Text {
                                Layout.fillWidth: true
                                text: issue.modelData.recovery
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.ink.secondary
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                Accessible.ignored: true
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignTop
                            Layout.leftMargin: 12
                            text: issue.modelData.moduleTitle
                            textFormat: Text.PlainText
                            font: Theme.typo.label
                            color: Theme.ink.tertiary
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                    }
                    Hairline {
                        visible: issue.modelData.dividerAfter
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                    }
                }
            }
            Hairline {
                visible: (root.panel.overflowText ?? "").length > 0
            }
            Text {
                objectName: "issuesOverflow"
                visible: text.length > 0
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                text: root.panel.overflowText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
            }
        }
    }
}
