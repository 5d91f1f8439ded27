import QtQuick
import QtQuick.Layouts
import Corvane.UI
import Corvane.App

// The first-run tour: the hero column on the left (470 points), and on the right the top bar with
// the step indicator and "Skip setup", the current step's header and block in a scroll area, and
// the footer with Back, "Open dashboard" and the primary button (Return presses it while no button
// shows the keyboard's focus ring; a button that shows it takes Return itself). Every text
// comes from the tour's model (made fresh for each showing); its endings set the onboarding flag
// first, so the root view switches to the workspace. Steps cross-fade over 0.35 s, at once under
// Reduce Motion. No button is ever disabled.
Item {
    id: screen

    // The tour's model: Screens.makeOnboardingModel(Preferences) unless a test hands one in.
    property var flow: Screens.makeOnboardingModel(Preferences)
    readonly property var presentation: flow ? flow.presentation : ({})
    readonly property string step: presentation.step ?? "welcome"
    readonly property var footer: presentation.footer ?? ({})

    objectName: "onboarding"
    implicitWidth: 1040
    implicitHeight: 720
    Accessible.role: Accessible.Pane

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: if (screen.flow) screen.flow.advance()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface.canvas
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        OnboardingVisualColumn {
            Layout.preferredWidth: 470
            Layout.minimumWidth: 470
            Layout.maximumWidth: 470
            Layout.fillHeight: true
            content: screen.presentation.column ?? ({})
        }

        Item {
            objectName: "onboardingDetail"
            Layout.fillWidth: true
            Layout.fillHeight: true

            AuroraBackdrop {
                anchors.fill: parent
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // The top bar: the step indicator, a spacer, "Skip setup".
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 40
                    Layout.rightMargin: 40
                    Layout.topMargin: 20
                    spacing: 12

                    RowLayout {
                        objectName: "onboardingStepIndicator"
                        spacing: 12
                        Repeater {
                            model: screen.presentation.indicator ?? []
                            delegate: RowLayout {
                                id: indicatorItem
                                required property var modelData
                                objectName: "onboardingIndicator_" + modelData.step
                                spacing: 6
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.accessibilityLabel + ", " + modelData.accessibilityValue

                                ContinuousShape {
                                    objectName: "onboardingIndicatorDot"
                                    Layout.preferredWidth: 18
                                    Layout.preferredHeight: 18
                                    shape: ContinuousShape.Ellipse
                                    fillColor: indicatorItem.modelData.isCurrent ? Theme.palette.brand : Theme.surface.control
                                    ContinuousShape {
                                        anchors.centerIn: parent
                                        width: 5
                                        height: 5
                                        visible: indicatorItem.modelData.isCurrent
                                        shape: ContinuousShape.Ellipse
                                        fillColor: Theme.ink.onBrand
                                    }
                                }
                                Text {
                                    text: indicatorItem.modelData.label
                                    textFormat: Text.PlainText
                                    font: indicatorItem.modelData.isCurrent ? Theme.typo.labelStrong : Theme.typo.label
                                    color: indicatorItem.modelData.isCurrent ? Theme.ink.primary : Theme.ink.tertiary
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    QuietButton {
                        objectName: "onboardingSkip"
                        text: screen.presentation.skip ? screen.presentation.skip.title : ""
                        Accessible.name: screen.presentation.skip ? screen.presentation.skip.accessibilityLabel : ""
                        Accessible.description: screen.presentation.skip ? screen.presentation.skip.accessibilityHint : ""
                        onClicked: if (screen.flow) screen.flow.skipSetup()
                    }
                }

                Flickable {
                    id: scroller
                    objectName: "onboardingScroller"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: width
                    contentHeight: pages.height + 28 + 20
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    // The three pages, stacked; the current one shows. A page exists only while it
                    // is current or fading, so no hidden page keeps effects alive.
                    Item {
                        id: pages
                        x: 40
                        y: 28
                        width: Math.min(760, scroller.width) - 80
                        height: Math.max(welcomePage.shownHeight, permissionsPage.shownHeight, readyPage.shownHeight)

                        StepPage {
                            id: welcomePage
                            stepName: "welcome"
                            currentStep: screen.step
                            sourceComponent: StepContent {
                                header: (screen.presentation.headers ?? [])[0] ?? ({})
                                OnboardingWelcomeStep {
                                    Layout.fillWidth: true
                                    content: screen.presentation.welcome ?? ({})
                                }
                            }
                        }
                        StepPage {
                            id: permissionsPage
                            stepName: "permissions"
                            currentStep: screen.step
                            sourceComponent: StepContent {
                                header: (screen.presentation.headers ?? [])[1] ?? ({})
                                OnboardingPermissionsStep {
                                    Layout.fillWidth: true
                                    content: screen.presentation.permissions ?? ({})
                                    flow: screen.flow
                                }
                            }
                        }
                        StepPage {
                            id: readyPage
                            stepName: "ready"
                            currentStep: screen.step
                            sourceComponent: StepContent {
                                header: (screen.presentation.headers ?? [])[2] ?? ({})
                                OnboardingReadyStep {
                                    Layout.fillWidth: true
                                    content: screen.presentation.ready ?? ({})
                                    flow: screen.flow
                                }
                            }
                        }
                    }
                }

                // The footer: a hairline over Back, a spacer, "Open dashboard" and the primary button.
                Rectangle {
                    objectName: "onboardingFooter"
                    Layout.fillWidth: true
                    implicitHeight: footerColumn.implicitHeight
                    color: Theme.withOpacity(Theme.surface.canvas, 0.92)

                    ColumnLayout {
                        id: footerColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0
                        Hairline {
                            Layout.fillWidth: true
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 40
                            Layout.rightMargin: 40
                            Layout.topMargin: 16
                            Layout.bottomMargin: 16
                            spacing: 12

                            GhostButton {
                                objectName: "onboardingBack"
                                visible: screen.footer.showsBack ?? false
                                text: screen.footer.back ? screen.footer.back.title : ""
                                symbol: screen.footer.back ? screen.footer.back.symbol : ""
                                Accessible.name: screen.footer.back ? screen.footer.back.accessibilityLabel : ""
                                Accessible.description: screen.footer.back ? screen.footer.back.accessibilityHint : ""
                                onClicked: if (screen.flow) screen.flow.goBack()
                            }
                            Text {
                                objectName: "onboardingError"
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: Preferences.lastError
                                textFormat: Text.PlainText
                                font: Theme.typo.label
                                color: Theme.palette.danger
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                            GhostButton {
                                objectName: "onboardingOpenDashboard"
                                visible: screen.footer.showsOpenDashboard ?? false
                                text: screen.footer.openDashboard ? screen.footer.openDashboard.title : ""
                                Accessible.name: screen.footer.openDashboard ? screen.footer.openDashboard.accessibilityLabel : ""
                                Accessible.description: screen.footer.openDashboard ? screen.footer.openDashboard.accessibilityHint : ""
                                onClicked: if (screen.flow) screen.flow.openDashboard()
                            }
                            PrimaryButton {
                                id: primary
                                objectName: "onboardingPrimary"
                                tone: "brand"
                                text: screen.footer.primary ? screen.footer.primary.title : ""
                                Accessible.name: screen.footer.primary ? screen.footer.primary.accessibilityLabel : ""
                                Accessible.description: screen.footer.primary ? screen.footer.primary.accessibilityHint : ""
                                onClicked: if (screen.flow) screen.flow.advance()
                                // The title, then the symbol.
                                contentItem: Item {
                                    implicitWidth: primaryLabel.implicitWidth
                                    implicitHeight: primaryLabel.implicitHeight
                                    Row {
                                        id: primaryLabel
                                        anchors.centerIn: parent
                                        spacing: 6
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: primary.text
                                            textFormat: Text.PlainText
                                            font: primary.font
                                            color: Theme[primary.look.label.group][primary.look.label.name]
                                            maximumLineCount: 1
                                        }
                                        SymbolIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: screen.footer.primary && screen.footer.primary.symbol ? screen.footer.primary.symbol : "arrow.right"
                                            color: Theme[primary.look.label.group][primary.look.label.name]
                                            pointSize: 11
                                            weight: Font.Medium
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // A step's page: loaded while its step is current or fading in or out; cross-fades over
    // 0.35 s, at once under Reduce Motion. Inline components do not see the screen's ids, so the
    // current step is handed in.
    component StepPage: Loader {
        id: page
        property string stepName
        property string currentStep
        property real fade: currentStep === stepName ? 1 : 0
        readonly property real shownHeight: currentStep === stepName && item ? item.implicitHeight : 0
        objectName: "onboardingPage_" + stepName
        width: parent ? parent.width : 0
        active: fade > 0
        visible: fade > 0
        opacity: fade
        Behavior on fade {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
        }
    }

    // A page's content: the header (glyph, eyebrow, title, subtitle) over the step's block, 20 apart.
    component StepContent: ColumnLayout {
        id: content
        property var header: ({})
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            GradientGlyph {
                symbol: content.header.symbol ?? "sparkles"
                accent: content.header.accent ? Theme[content.header.accent.group][content.header.accent.name] : Theme.palette.brand
                size: 56
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "onboardingEyebrow"
                    text: content.header.eyebrow ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.eyebrow
                    color: Theme.ink.tertiary
                }
                Text {
                    objectName: "onboardingTitle"
                    Layout.fillWidth: true
                    text: content.header.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.display
                    color: Theme.ink.primary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Accessible.description: content.header.description ?? ""
                }
                Text {
                    Layout.fillWidth: true
                    text: content.header.subtitle ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.body
                    color: Theme.ink.secondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
