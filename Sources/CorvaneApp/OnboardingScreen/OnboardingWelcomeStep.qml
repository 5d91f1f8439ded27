import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The welcome step: three promises, the edition line and the roadmap of what happens next.
ColumnLayout {
    id: step

    // The presentation's `welcome`.
    property var content: ({})

    objectName: "onboardingWelcomeStep"
    spacing: 12

    Repeater {
        model: step.content.benefits ?? []
        delegate: OnboardingBenefit {
            required property var modelData
            objectName: "onboardingBenefit"
            icon: modelData.icon
            accent: Theme[modelData.accent.group][modelData.accent.name]
            title: modelData.title
            detail: modelData.detail
        }
    }

    // The edition line.
    Item {
        Layout.fillWidth: true
        implicitHeight: editionRow.implicitHeight + 20
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 8
            fillColor: Theme.surface.control
        }
        RowLayout {
            id: editionRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 8
            SymbolIcon {
                objectName: "onboardingEditionSymbol"
                name: step.content.editionSymbol ?? "shippingbox"
                pointSize: 12
                weight: Font.Medium
                color: Theme.ink.tertiary
                Accessible.ignored: true
            }
            Text {
                objectName: "onboardingEditionText"
                Layout.fillWidth: true
                text: step.content.editionText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    // The roadmap.
    Item {
        Layout.fillWidth: true
        implicitHeight: roadmap.implicitHeight + 24
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 8
            fillColor: Theme.surface.control
        }
        ColumnLayout {
            id: roadmap
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Text {
                text: step.content.roadmapHeading ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.tertiary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: step.content.roadmap ?? []
                    delegate: OnboardingRoadmapItem {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        icon: modelData.icon
                        title: modelData.title
                        detail: modelData.detail
                    }
                }
            }
        }
    }
}
