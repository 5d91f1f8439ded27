import QtQuick
import QtQuick.Layouts
import Corvane.UI
import "MenuTone.js" as Tone

// The maintenance schedule's summary, drawn like a monitor row: a calendar (or, when tasks are
// due, an alarm in the warning colour), "Schedule" with the due count or the next run, and a line
// that says who runs due tasks. Read as one element.
Item {
    id: root

    // {symbol, symbolColor, title, value, valueColor, detail, accessibilityText}
    property var schedule: ({})

    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: schedule.accessibilityText ?? ""

    ContinuousShape {
        anchors.fill: parent
        cornerRadius: 10
        fillColor: Theme.surface.panelRaised
        strokeColor: Theme.surface.hairline
        strokeWidth: 1
    }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        MenuIconTile {
            Layout.alignment: Qt.AlignTop
            symbol: root.schedule.symbol ?? "calendar"
            tint: Tone.color(Theme, root.schedule.symbolColor, Theme.palette.brand)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    text: root.schedule.title ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.label
                    color: Theme.ink.tertiary
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    Layout.maximumWidth: 180
                    text: root.schedule.value ?? ""
                    textFormat: Text.PlainText
                    font: Theme.typo.control
                    color: Tone.color(Theme, root.schedule.valueColor, Theme.ink.primary)
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
            Text {
                Layout.fillWidth: true
                text: root.schedule.detail ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
    }
}
