import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The permissions step: how far the setup is, the checklist rows worth a first run (each with its
// repair where something can be done), the last repair's outcome, whether required access is in
// place, and the privacy note (its sentence is only spoken). Nothing here holds the tour back.
ColumnLayout {
    id: step

    // The presentation's `permissions`.
    property var content: ({})
    // The tour's model (refreshChecks, repairPermission).
    property var flow: null

    objectName: "onboardingPermissionsStep"
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Text {
            objectName: "onboardingPermissionSummary"
            text: step.content.summary ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.bodyStrong
            color: Theme.ink.primary
        }
        BrandProgressBar {
            objectName: "onboardingPermissionProgress"
            Layout.alignment: Qt.AlignVCenter
            value: step.content.progress ?? 0
            barWidth: 120
        }
        Item { Layout.fillWidth: true }
        QuietButton {
            objectName: "onboardingRefreshChecks"
            text: step.content.refresh ? step.content.refresh.title : ""
            symbol: step.content.refresh ? step.content.refresh.symbol : ""
            Accessible.name: step.content.refresh ? step.content.refresh.accessibilityLabel : ""
            Accessible.description: step.content.refresh ? step.content.refresh.accessibilityHint : ""
            onClicked: if (step.flow) step.flow.refreshChecks()
        }
    }

    MosaicCard {
        objectName: "onboardingChecklistCard"
        Layout.fillWidth: true
        implicitHeight: (rows.visible ? rows.implicitHeight : empty.implicitHeight + 32)
        accent: Theme.palette.brand
        cornerRadius: 16
        interactive: false

        Text {
            id: empty
            objectName: "onboardingNoPermissions"
            visible: (step.content.rows ?? []).length === 0
            x: 16
            y: 16
            width: parent.width - 32
            text: step.content.emptyText ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.body
            color: Theme.ink.secondary
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            id: rows
            visible: (step.content.rows ?? []).length > 0
            width: parent.width
            spacing: 0

            Repeater {
                model: step.content.rows ?? []
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    objectName: "onboardingPermissionRow_" + modelData.id
                    Layout.fillWidth: true
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 12
                        Layout.bottomMargin: 12
                        spacing: 12
                        GradientGlyph {
                            symbol: entry.modelData.symbol
                            accent: Theme[entry.modelData.accent.group][entry.modelData.accent.name]
                            size: 30
                        }
                        Text {
                            Layout.fillWidth: true
                            text: entry.modelData.title
                            textFormat: Text.PlainText
                            font: Theme.typo.bodyStrong
                            color: Theme.ink.primary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Pill {
                            Layout.leftMargin: 12
                            text: entry.modelData.pillText
                            tone: entry.modelData.pillTone
                            Accessible.description: entry.modelData.pillHint
                        }
                        GhostButton {
                            objectName: "onboardingRepair_" + entry.modelData.id
                            visible: entry.modelData.hasRepair
                            text: entry.modelData.repair.title
                            Accessible.name: entry.modelData.repair.accessibilityLabel
                            Accessible.description: entry.modelData.repair.accessibilityHint
                            onClicked: if (step.flow) step.flow.repairPermission(entry.modelData.id)
                        }
                    }
                    Hairline {
                        objectName: "onboardingRowDivider"
                        visible: entry.modelData.dividerAfter
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                    }
                }
            }
        }
    }

    Text {
        objectName: "onboardingRepairMessage"
        Layout.fillWidth: true
        visible: text.length > 0
        text: step.content.repairMessage ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.secondary
        wrapMode: Text.WordWrap
    }
    Text {
        objectName: "onboardingBlockingLine"
        Layout.fillWidth: true
        text: step.content.blockingText ?? ""
        textFormat: Text.PlainText
        font: Theme.typo.label
        color: Theme.ink.tertiary
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    // The privacy note: one spoken element whose sentence is only a hint.
    Item {
        objectName: "onboardingPrivacyNote"
        Layout.fillWidth: true
        implicitHeight: privacyRow.implicitHeight + 24
        Accessible.role: Accessible.StaticText
        Accessible.name: step.content.privacyTitle ?? ""
        Accessible.description: step.content.privacyHint ?? ""
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 8
            fillColor: Theme.surface.control
        }
        RowLayout {
            id: privacyRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            GradientGlyph {
                symbol: step.content.privacySymbol ?? "hand.raised.fill"
                accent: Theme.palette.brand
                size: 32
            }
            Text {
                Layout.fillWidth: true
                text: step.content.privacyTitle ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme.ink.primary
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }
}
