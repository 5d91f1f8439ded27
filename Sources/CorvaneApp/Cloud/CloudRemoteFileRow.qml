import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// One listed remote item of the review: a button that selects or deselects it for the deletion
// batch. Names and paths come from the provider and are shown as plain text.
T.AbstractButton {
    id: row

    property string name
    property string path
    property string sizeText
    property string dateText
    property string symbol: "doc"
    property bool selectedForDeletion: false
    property bool cached: false
    property string accessibilityLabel
    property string accessibilityValue
    property string hint

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 20
    hoverEnabled: true
    checkable: false
    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibilityLabel
    Accessible.description: accessibilityValue + ". " + hint
    Accessible.checkable: true
    Accessible.checked: selectedForDeletion

    background: Rectangle {
        color: row.selectedForDeletion ? Theme.withOpacity(Theme.palette.brandSoft, 0.4)
                                       : (row.hovered ? Theme.surface.controlHover : "transparent")
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 12

            SymbolIcon {
                objectName: "selectionMark"
                name: row.selectedForDeletion ? "checkmark.circle.fill" : "circle"
                pointSize: 15
                color: row.selectedForDeletion ? Theme.palette.brand : Theme.ink.quaternary
                Accessible.ignored: true
            }
            Item {
                implicitWidth: 18
                implicitHeight: itemSymbol.implicitHeight
                Accessible.ignored: true
                SymbolIcon {
                    id: itemSymbol
                    anchors.centerIn: parent
                    name: row.symbol
                    pointSize: 13
                    color: Theme.ink.tertiary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        objectName: "rowName"
                        Layout.fillWidth: implicitWidth > width
                        Layout.maximumWidth: implicitWidth
                        text: row.name
                        textFormat: Text.PlainText
                        font: Theme.typo.body
                        color: Theme.ink.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Pill {
                        visible: row.cached
                        text: "Cached locally"
                        tone: "brand"
                    }
                    Item { Layout.fillWidth: true }
                }
                Text {
                    objectName: "rowPath"
                    Layout.fillWidth: true
                    text: row.path
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
            Item { Layout.minimumWidth: 8 }
            ColumnLayout {
                spacing: 2
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: row.sizeText
                    textFormat: Text.PlainText
                    font: Theme.typo.labelStrong
                    color: Theme.ink.primary
                }
                Text {
                    Layout.alignment: Qt.AlignRight
                    visible: row.dateText !== ""
                    text: row.dateText
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                }
            }
        }
    }
}
