import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The edition's care modules, one card each in a grid of columns at least 250 points wide; a
// switch puts the module into the settings copy's enabled set or takes it out. The store edition
// shows its read-only notice above the grid.
ColumnLayout {
    id: block

    property var modules: ({})
    property var viewModel: null
    readonly property int columns: Math.max(1, Math.floor((width + 12) / (250 + 12)))

    objectName: "settingsModules"
    Layout.fillWidth: true
    spacing: 12

    EyebrowHeader {
        eyebrow: block.modules.header ? block.modules.header.eyebrow : ""
        title: block.modules.header ? block.modules.header.title : ""
    }

    Item {
        objectName: "readOnlyNotice"
        visible: (block.modules.readOnlyNotice ?? "") !== ""
        Layout.fillWidth: true
        implicitHeight: notice.implicitHeight + 20

        ContinuousShape {
            anchors.fill: parent
            cornerRadius: 8
            fillColor: Theme.surface.control
        }
        RowLayout {
            id: notice
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8
            SymbolIcon {
                Layout.alignment: Qt.AlignTop
                name: "lock.shield"
                pointSize: 12
                weight: Font.Medium
                color: Theme.palette.amber
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: block.modules.readOnlyNotice ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: block.columns
        columnSpacing: 12
        rowSpacing: 12

        Repeater {
            model: block.modules.tiles ?? []

            MosaicCard {
                id: tile
                required property var modelData
                objectName: "moduleTile_" + modelData.module
                Layout.fillWidth: true
                Layout.preferredWidth: 250
                implicitHeight: tileRow.implicitHeight + 24
                accent: (Theme.modules[modelData.module] ?? Theme.modules.fallback).accent
                cornerRadius: 16
                interactive: false

                RowLayout {
                    id: tileRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 12

                    ModuleIconTile {
                        module: tile.modelData.module
                        size: 34
                    }
                    Text {
                        Layout.fillWidth: true
                        text: tile.modelData.title
                        textFormat: Text.PlainText
                        font: Theme.typo.bodyStrong
                        color: Theme.ink.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    SettingSwitch {
                        objectName: "moduleSwitch_" + tile.modelData.module
                        Layout.leftMargin: 8
                        checked: tile.modelData.on
                        accessibleName: tile.modelData.accessibilityLabel
                        accessibleHint: tile.modelData.accessibilityHint
                        onToggled: (on) => {
                            if (block.viewModel) block.viewModel.setSettingMember(block.modules.key, tile.modelData.module, on)
                        }
                    }
                }
            }
        }
    }
}
