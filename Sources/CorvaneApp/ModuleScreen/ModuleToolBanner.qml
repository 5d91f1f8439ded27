import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// The guided tool banner at the top of a tool-scoped care surface: the tool, its purpose, what it
// matched when launched, and the exit button. `banner` is the presenter's map.
Panel {
    id: root

    property var banner: ({})
    signal exitRequested()

    padded: false

    Item {
        anchors.fill: parent
        implicitWidth: bannerRow.implicitWidth + 32
        implicitHeight: bannerRow.implicitHeight + 32

    RowLayout {
        id: bannerRow
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Item {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            Layout.alignment: Qt.AlignVCenter
            Accessible.ignored: true
            ContinuousShape {
                anchors.fill: parent
                cornerRadius: 7
                fillColor: Theme.palette.energySoft
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "scope"
                pointSize: 15
                color: Theme.palette.energy
            }
        }
        ColumnLayout {
            id: bannerColumn
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 6
                Pill { text: root.banner.pill ?? ""; tone: "energy" }
                Text {
                    objectName: "toolBannerName"
                    text: root.banner.name ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.bodyStrong
                    color: Theme.ink.primary
                }
            }
            Text {
                Layout.fillWidth: true
                text: root.banner.purpose ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                text: root.banner.matchLine ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.mono
                color: Theme.ink.tertiary
            }
        }
        T.Button {
            id: exitButton
            objectName: "toolBannerExit"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 22
            implicitHeight: 22
            hoverEnabled: true
            Accessible.name: root.banner.exitAccessibilityLabel ?? ""
            // The help text; spoken as the button's description.
            Accessible.description: root.banner.exitHelp ?? ""
            contentItem: SymbolIcon {
                name: "xmark.circle.fill"
                pointSize: 16
                color: Theme.ink.tertiary
            }
            background: Item {}
            onClicked: root.exitRequested()
        }
    }
    }
}
