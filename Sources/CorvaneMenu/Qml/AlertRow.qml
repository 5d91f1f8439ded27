import QtQuick
import QtQuick.Layouts
import Corvane.UI
import "MenuTone.js" as Tone

// One alert on its severity's soft fill: symbol, title and detail. An alert that opens something
// is a button with a chevron and a hint; one without an action is shown the same and ignores clicks.
PlainRowButton {
    id: root

    // {id, symbol, tint, softFill, title, detail, action, accessibilityLabel, accessibilityHint}
    property var alert: ({})
    readonly property bool actionable: (alert.action ?? "") !== ""

    enabled: actionable
    Accessible.role: actionable ? Accessible.Button : Accessible.StaticText
    Accessible.name: alert.accessibilityLabel ?? ""
    Accessible.description: alert.accessibilityHint ?? ""

    background: ContinuousShape {
        cornerRadius: 6
        fillColor: Tone.color(Theme, root.alert.softFill, "transparent")
    }
    contentItem: Item {
        implicitHeight: column.implicitHeight + 24
        implicitWidth: column.implicitWidth + 24
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 12
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    name: root.alert.symbol ?? "info.circle.fill"
                    color: Tone.color(Theme, root.alert.tint, Theme.palette.brand)
                    pointSize: 10
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: root.alert.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.labelStrong
                    color: Theme.ink.primary
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    visible: root.actionable
                    name: "chevron.right"
                    color: Theme.ink.quaternary
                    pointSize: 9
                    weight: Font.Medium
                    Accessible.ignored: true
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                text: root.alert.detail ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
    }
}
