import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI
import Corvane.App

// The update install sheet, self-contained: it shows while `screens` holds a session (its
// `appUpdateInstallSession`, there while an update is pending and an installer exists), starts the
// verification pass when it appears, and binds everything it shows to the session's presentation. Cancel and Close (and Escape) dismiss
// it, except while the install runs; Return installs when that is enabled, or relaunches once
// installed. Installer messages and paths are shown plainly and can be selected.
SheetFrame {
    id: sheet

    // The screens' objects (`Screens`, or a stand-in with the same members in tests).
    property var screens: null
    property var session: screens ? screens.appUpdateInstallSession : null
    readonly property var view: session ? session.presentation : ({})
    readonly property var banner: view.banner ?? ({})
    readonly property string bannerTone: banner.tone ?? "brand"

    objectName: "appUpdateInstallSheet"
    visible: session !== null && session !== undefined
    preferredWidth: 620
    padding: 24
    accessibleName: view.accessibilityLabel ?? ""
    cancelEnabled: (view.showsClose ?? false) || (view.cancelEnabled ?? false)
    defaultActionEnabled: (view.showsRelaunch ?? false) || (view.installEnabled ?? false)
    onAccepted: {
        if (!session) return
        if (view.showsRelaunch) session.relaunchInstalledApp()
        else session.startConfirmedInstall()
    }
    onCancelled: if (session) session.dismiss()
    onOpened: if (session) session.startVerificationPass()
    onSessionChanged: if (session && opened) session.startVerificationPass()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GradientGlyph {
                symbol: "arrow.down.app"
                accent: Theme.palette.brand
                size: 44
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    objectName: "updateTitle"
                    Layout.fillWidth: true
                    text: sheet.view.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.headline
                    color: Theme.ink.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "updateSubtitle"
                    Layout.fillWidth: true
                    text: sheet.view.subtitle ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    wrapMode: Text.Wrap
                }
            }
            Item { Layout.minimumWidth: 12 }
            Pill {
                objectName: "packageKind"
                text: sheet.view.packageKindLabel ?? ""
                tone: "soft"
            }
        }

        Hairline {}

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: sheet.view.versionAccessibilityLabel ?? ""
            Repeater {
                model: [["CURRENT", sheet.view.currentVersion ?? "", false], ["NEW", sheet.view.newVersion ?? "", true]]
                delegate: Item {
                    required property var modelData
                    required property int index
                    implicitWidth: chip.implicitWidth + 24
                    implicitHeight: chip.implicitHeight + 16
                    Accessible.ignored: true
                    ContinuousShape {
                        anchors.fill: parent
                        cornerRadius: 8
                        fillColor: Theme.surface.control
                    }
                    ColumnLayout {
                        id: chip
                        x: 12
                        y: 8
                        spacing: 2
                        Text {
                            text: modelData[0]
                            textFormat: Text.PlainText
                            font.family: Theme.typo.eyebrow.family
                            font.pointSize: Theme.typo.eyebrow.pointSize
                            font.weight: Theme.typo.eyebrow.weight
                            font.letterSpacing: 0.8
                            color: Theme.ink.tertiary
                        }
                        Text {
                            text: modelData[1]
                            textFormat: Text.PlainText
                            font: Theme.typo.monoStrong
                            color: modelData[2] ? Theme.palette.brand : Theme.ink.secondary
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }

        ColumnLayout {
            objectName: "progressSection"
            visible: sheet.view.showsProgress ?? false
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: sheet.view.statusLine ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "percentText"
                    Layout.leftMargin: 8
                    text: sheet.view.percentText ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.mono
                    color: Theme.ink.tertiary
                }
            }
            Item {
                objectName: "progressBar"
                Layout.fillWidth: true
                implicitHeight: 6
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Update download progress"
                Accessible.description: sheet.view.percentSpoken ?? ""
                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 3
                    fillColor: Theme.surface.track
                }
                ContinuousShape {
                    objectName: "progressFill"
                    height: parent.height
                    width: parent.width * (sheet.view.barFraction ?? 0)
                    visible: width > 0
                    cornerRadius: 3
                    fillColor: (sheet.view.barComplete ?? false) ? Theme.palette.brand : Theme.palette.brandMid
                    Behavior on width {
                        enabled: !Theme.reduceMotion
                        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "VERIFICATION"
                textFormat: Text.PlainText
                font.family: Theme.typo.eyebrow.family
                font.pointSize: Theme.typo.eyebrow.pointSize
                font.weight: Theme.typo.eyebrow.weight
                font.letterSpacing: 1.1
                color: Theme.ink.tertiary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight
                ContinuousShape {
                    anchors.fill: parent
                    cornerRadius: 8
                    fillColor: Theme.surface.control
                }
                ColumnLayout {
                    id: rows
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: sheet.view.rows ?? []
                        delegate: ColumnLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Hairline { visible: index > 0 }
                            AppUpdateChecklistRow { row: modelData }
                        }
                    }
                }
            }
        }

        Item {
            objectName: "statusBanner"
            visible: sheet.view.hasBanner ?? false
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 24
            Accessible.role: Accessible.StaticText
            Accessible.name: (sheet.banner.title ?? "") + ". " + (sheet.banner.detail ?? "")
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 8
                fillColor: Theme.withOpacity(Theme.color("palette", sheet.bannerTone), 0.1)
                strokeColor: Theme.withOpacity(Theme.color("palette", sheet.bannerTone), 0.26)
                strokeWidth: 1
            }
            RowLayout {
                id: bannerRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    name: sheet.banner.symbol ?? "checkmark.seal"
                    pointSize: 12
                    weight: Font.Medium
                    color: Theme.color("palette", sheet.bannerTone)
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "bannerTitle"
                        Layout.fillWidth: true
                        text: sheet.banner.title ?? ""
                        textFormat: Text.PlainText
                        font: Theme.typo.labelStrong
                        color: Theme.ink.primary
                        wrapMode: Text.Wrap
                    }
                    TextEdit {
                        objectName: "bannerDetail"
                        Layout.fillWidth: true
                        text: sheet.banner.detail ?? ""
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        wrapMode: TextEdit.Wrap
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "footerNote"
                Layout.fillWidth: true
                text: sheet.view.footerNote ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                wrapMode: Text.Wrap
            }
            Item { Layout.minimumWidth: 12 }
            GhostButton {
                objectName: "updateCancel"
                visible: sheet.view.showsCancel ?? false
                enabled: sheet.view.cancelEnabled ?? false
                text: "Cancel"
                Accessible.name: "Cancel the update"
                Accessible.description: sheet.view.cancelHint ?? ""
                onClicked: sheet.cancel()
            }
            GhostButton {
                objectName: "updateClose"
                visible: sheet.view.showsClose ?? false
                text: "Close"
                Accessible.name: "Close the update sheet"
                onClicked: sheet.cancel()
            }
            PrimaryButton {
                objectName: "updateInstall"
                visible: sheet.view.showsInstall ?? false
                enabled: sheet.view.installEnabled ?? false
                symbol: "arrow.down.circle"
                text: sheet.view.installTitle ?? ""
                Accessible.name: "Install update"
                Accessible.description: sheet.view.installHint ?? ""
                onClicked: if (sheet.session) sheet.session.startConfirmedInstall()
            }
            PrimaryButton {
                objectName: "updateRelaunch"
                visible: sheet.view.showsRelaunch ?? false
                symbol: "arrow.clockwise"
                text: sheet.view.relaunchTitle ?? ""
                Accessible.name: sheet.view.relaunchTitle ?? ""
                Accessible.description: sheet.view.relaunchHint ?? ""
                onClicked: if (sheet.session) sheet.session.relaunchInstalledApp()
            }
        }
    }
}
