import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// One image of the compare sheet: the preview in its load state, the Keep and Discard chips, the
// "Recommended" mark and the file's facts. Holds no state; `pane` is the presenter's map and the
// two chips call back through `keepPressed` and `discardPressed`. Names and paths are outside data.
Item {
    id: root

    property var pane: ({})
    readonly property bool kept: pane.isKept ?? false

    signal keepPressed()
    signal discardPressed()

    implicitWidth: 280
    implicitHeight: stack.implicitHeight + 24
    Layout.fillWidth: true
    Accessible.role: Accessible.Grouping
    Accessible.name: pane.accessibilityLabel ?? ""

    ContinuousShape {
        objectName: "paneBackground"
        anchors.fill: parent
        cornerRadius: 16
        fillColor: root.kept ? Theme.palette.brandSoft : Theme.surface.panel
        strokeColor: root.kept ? Theme.palette.brand : Theme.surface.hairline
        strokeWidth: root.kept ? 1.5 : 1
    }

    ColumnLayout {
        id: stack
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        // The preview area: 240 high, the thumbnail fitted 4 in from the edges.
        Item {
            objectName: "imageArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            Accessible.role: Accessible.Graphic
            Accessible.name: root.pane.imageAccessibilityLabel ?? ""

            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 10
                fillColor: Theme.surface.inset
            }
            Image {
                objectName: "thumbnail"
                anchors.fill: parent
                anchors.margins: 4
                visible: root.pane.state === "loaded"
                source: root.pane.imageSource ?? ""
                fillMode: Image.PreserveAspectFit
                asynchronous: false
                cache: true
                Accessible.ignored: true
            }
            ColumnLayout {
                visible: root.pane.state === "loading"
                anchors.centerIn: parent
                spacing: 8
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    Accessible.ignored: true
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Loading preview\u2026"
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
            ColumnLayout {
                objectName: "placeholder"
                visible: root.pane.state === "idle" || root.pane.state === "failed"
                anchors.centerIn: parent
                width: parent.width - 16
                spacing: 4
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "photo.badge.exclamationmark"
                    pointSize: 22
                    color: Theme.ink.quaternary
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.pane.displayName ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.secondary
                    elide: Text.ElideMiddle
                    maximumLineCount: 2
                }
                Text {
                    objectName: "placeholderMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.pane.placeholderMessage ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [
                    { name: "keepChip", text: "Keep", selected: root.kept,
                      label: root.pane.keepAccessibilityLabel ?? "", value: root.pane.keepAccessibilityValue ?? "",
                      hint: "Chooses this copy as the one to keep. The other copies become discard candidates." },
                    { name: "discardChip", text: "Discard", selected: !root.kept,
                      label: root.pane.discardAccessibilityLabel ?? "", value: root.pane.discardAccessibilityValue ?? "",
                      hint: "Marks this copy for removal and moves keep to another copy." }
                ]
                delegate: T.AbstractButton {
                    id: chip
                    required property var modelData
                    required property int index
                    readonly property bool isKeep: index === 0
                    objectName: modelData.name
                    checkable: false
                    checked: modelData.selected
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    implicitWidth: chipLabel.implicitWidth + 20
                    implicitHeight: chipLabel.implicitHeight + 8
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.description: modelData.hint
                    Accessible.checkable: true
                    Accessible.checked: modelData.selected
                    onClicked: isKeep ? root.keepPressed() : root.discardPressed()
                    background: ContinuousShape {
                        cornerRadius: height / 2
                        fillColor: chip.isKeep ? (root.kept ? Theme.palette.brand : Theme.palette.brandSoft)
                                               : (root.kept ? Theme.surface.control : Theme.palette.dangerSoft)
                    }
                    contentItem: Text {
                        id: chipLabel
                        text: chip.modelData.text
                        textFormat: Text.PlainText
                        font: Theme.typo.labelStrong
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: chip.isKeep ? (root.kept ? Theme.ink.onBrand : Theme.palette.brand)
                                           : (root.kept ? Theme.ink.secondary : Theme.palette.danger)
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            Pill {
                visible: root.pane.isRecommendedKeep ?? false
                text: "Recommended"
                tone: "brand"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "paneName"
                Layout.fillWidth: true
                text: root.pane.displayName ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.bodyStrong
                color: Theme.ink.primary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Repeater {
                model: [["Size", root.pane.sizeText ?? ""], ["Pixels", root.pane.pixelText ?? ""],
                        ["Modified", root.pane.modifiedText ?? ""]]
                delegate: RowLayout {
                    required property var modelData
                    visible: modelData[1] !== ""
                    Layout.fillWidth: true
                    spacing: 8
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData[0]
                    Accessible.description: modelData[1]
                    Text {
                        Layout.preferredWidth: 58
                        text: modelData[0]
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.tertiary
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData[1]
                        textFormat: Text.PlainText
                        font: Theme.typo.label
                        color: Theme.ink.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                }
            }
            Text {
                objectName: "panePath"
                Layout.fillWidth: true
                text: root.pane.path ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.mono
                color: Theme.ink.tertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Accessible.name: root.pane.pathAccessibilityLabel ?? ""
            }
            Text {
                visible: text !== ""
                Layout.fillWidth: true
                text: root.pane.reasonsText ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            Text {
                visible: root.pane.showsPhotosNotice ?? false
                Layout.fillWidth: true
                text: "Photos library item \u2014 removal goes through Photos Recently Deleted."
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.palette.warning
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
        }
    }
}
