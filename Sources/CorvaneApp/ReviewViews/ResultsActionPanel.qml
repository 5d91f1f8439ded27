import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The card above a list of findings that turns them into clean-up actions: the next-action
// sentence, "Clean safe items" (the safe set straight to the executor) and "Review & clean batch"
// (the batch set to the root view's confirmation), and five statistics. Everything comes from
// `screens.reviews.actionPanel(scope, scopeName)`; the buttons call the same object.
Panel {
    id: panel

    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    property string scope: "report"
    property string scopeName
    readonly property var reviews: screens ? screens.reviews : null
    readonly property var presentation: {
        if (!reviews) return ({})
        reviews.revision
        return reviews.actionPanel(scope, scopeName)
    }

    padded: false
    implicitHeight: content.implicitHeight + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: presentation.accessibilityLabel ?? ""
    Accessible.description: presentation.accessibilityValue ?? ""

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: panel.presentation.eyebrow ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.eyebrow
                    color: Theme.ink.tertiary
                }
                Text {
                    objectName: "nextActionSummary"
                    Layout.fillWidth: true
                    text: panel.presentation.nextActionSummary ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: panel.presentation.message ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            RowLayout {
                spacing: 8
                ReviewActionButton {
                    objectName: "cleanSafeItems"
                    spec: panel.presentation.safeButton ?? ({})
                    onClicked: panel.reviews.cleanSafeItems(panel.scope, panel.scopeName)
                }
                ReviewActionButton {
                    objectName: "reviewBatch"
                    spec: panel.presentation.batchButton ?? ({})
                    onClicked: panel.reviews.reviewBatch(panel.scope, panel.scopeName)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                // Made per position: a republished list updates its rows in place instead of
                // destroying them while the window is laid out (Qt 6.4 then crashed in the layout).
                model: (panel.presentation.stats ?? []).length
                delegate: ColumnLayout {
                    required property int index
                    readonly property var modelData: (panel.presentation.stats ?? [])[index] ?? ({})
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label
                    Accessible.description: modelData.accessibilityValue
                    Text {
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Theme.typo.eyebrow
                        color: Theme.ink.tertiary
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.value
                        textFormat: Text.PlainText
                        font: Theme.typo.metric
                        readonly property var tone: Metrics.statToneColor(modelData.tone)
                        color: Theme[tone.group][tone.name]
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: Theme.typo.metric.pointSize * 0.75
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.detail
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: Theme.typo.label.pointSize * 0.75
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
