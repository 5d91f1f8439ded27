import QtQuick
import QtQuick.Shapes
import Corvane.UI

// One timeline entry in the widget's rounded card: the empty state, or the small or medium layout
// of a fresh snapshot. `presentation` is the presenter's map for the window's family and colour
// scheme; every text, colour and link comes from it. A click on a link area reports its link.
Item {
    id: root

    property var presentation: ({})
    signal linkActivated(string link)

    readonly property var colors: presentation.colors || ({})
    readonly property var empty: presentation.empty
    readonly property var entryData: presentation.data
    readonly property real pf: presentation.pointFactor || 0.75
    readonly property string fontName: presentation.fontFamily || "Inter"
    readonly property real inset: presentation.inset || 16

    implicitWidth: presentation.width || 170
    implicitHeight: presentation.height || 170

    Rectangle {
        objectName: "canvas"
        anchors.fill: parent
        radius: root.presentation.cornerRadius || 0
        color: root.colors.canvas || "transparent"
        antialiasing: true
    }

    // A link area: the whole of its parent opens `link` on a click (not on a drag).
    component LinkArea: Item {
        id: area
        property string link
        property string label
        anchors.fill: parent
        Accessible.role: Accessible.Link
        Accessible.name: label
        TapHandler {
            enabled: area.link.length > 0
            onTapped: root.linkActivated(area.link)
        }
        HoverHandler {
            enabled: area.link.length > 0
            cursorShape: Qt.PointingHandCursor
        }
    }

    // Empty state: icon, title and message, centred; the whole card opens the dashboard.
    Item {
        objectName: "emptyState"
        anchors.fill: parent
        visible: root.empty !== undefined

        LinkArea {
            link: root.empty ? root.empty.link : ""
            label: root.empty ? root.empty.accessibilityLabel : ""
        }

        // The lines are centred, so they may use half the inset at the sides: the missing state's
        // second line then fits the small card on one line.
        Column {
            anchors.centerIn: parent
            width: parent.width - root.inset
            spacing: 8

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.empty && root.empty.showsBolt ? 15 : symbol.width
                height: root.empty && root.empty.showsBolt ? 22 : symbol.height

                Shape {
                    objectName: "emptyBolt"
                    anchors.fill: parent
                    visible: root.empty !== undefined && root.empty.showsBolt
                    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                    layer.samples: 4
                    ShapePath {
                        strokeWidth: -1
                        fillColor: root.colors.brand || "transparent"
                        PathSvg { path: root.empty ? root.empty.boltPath : "" }
                    }
                }
                SymbolIcon {
                    id: symbol
                    objectName: "emptySymbol"
                    anchors.centerIn: parent
                    visible: root.empty !== undefined && !root.empty.showsBolt
                    name: root.empty ? root.empty.symbol : ""
                    pointSize: 22
                    weight: 500
                    color: root.colors.brand || "black"
                }
            }
            Text {
                objectName: "emptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.empty ? root.empty.title : ""
                textFormat: Text.PlainText
                color: root.colors.inkPrimary || "black"
                font.family: root.fontName
                font.weight: Font.Medium
                font.pointSize: 13 * root.pf
            }
            Text {
                objectName: "emptyMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.empty ? root.empty.message : ""
                textFormat: Text.PlainText
                color: root.colors.inkTertiary || "black"
                font.family: root.fontName
                font.pointSize: 11 * root.pf
            }
        }
    }

    // The reclaimed amount: one line that shrinks to 60 % before it is cut.
    component ReclaimedText: Text {
        required property real points
        text: root.entryData ? root.entryData.reclaimedText : ""
        textFormat: Text.PlainText
        color: root.colors.inkPrimary || "black"
        font.family: root.fontName
        font.pointSize: points * root.pf
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: points * 0.6 * root.pf
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }

    component CaptionText: Text {
        required property real points
        textFormat: Text.PlainText
        font.family: root.fontName
        font.pointSize: points * root.pf
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    // Small: ring and reclaimed amount side by side, the bar, the footer; all of it opens the dashboard.
    Item {
        objectName: "smallLayout"
        anchors.fill: parent
        visible: root.entryData !== undefined && root.presentation.family === "small"

        LinkArea {
            link: root.entryData && root.entryData.link ? root.entryData.link : ""
            label: ""
        }

        Column {
            x: root.inset
            y: root.inset
            width: parent.width - 2 * root.inset
            spacing: 8

            Row {
                spacing: 12
                HealthRing {
                    id: smallRing
                    ring: root.entryData ? root.entryData.ring : ({})
                    pointFactor: root.pf
                    fontFamily: root.fontName
                }
                Column {
                    anchors.verticalCenter: smallRing.verticalCenter
                    spacing: 2
                    ReclaimedText {
                        objectName: "smallReclaimed"
                        points: root.entryData ? root.entryData.reclaimedFontSize : 17
                        width: root.width - 2 * root.inset - smallRing.width - 12
                    }
                    CaptionText {
                        points: 10.5
                        text: root.entryData ? root.entryData.reclaimedLabel : ""
                        color: root.colors.inkTertiary || "black"
                    }
                }
            }
            StorageFreeBar {
                bar: root.entryData ? root.entryData.bar : ({})
                pointFactor: root.pf
                fontFamily: root.fontName
            }
            CaptionText {
                objectName: "smallFooter"
                width: parent.width
                points: 10
                text: root.entryData ? root.entryData.footerText : ""
                color: root.colors.inkSecondary || "black"
            }
        }
    }

    // Medium: a 120-point column of ring, amount and bar; beside it the top modules and the footer.
    // Only the module rows are links.
    Row {
        objectName: "mediumLayout"
        x: root.inset
        y: root.inset
        spacing: 16
        visible: root.entryData !== undefined && root.presentation.family === "medium"

        // Ring, amount, label and bar at their sizes with 8 points between them need about 160
        // points, and the card leaves 138: the column keeps 2 points between its parts and the
        // amount takes the height that is left, shrinking (to 60 % at most) to fit it.
        Column {
            width: 120
            spacing: 2
            HealthRing {
                id: mediumRing
                ring: root.entryData ? root.entryData.ring : ({})
                pointFactor: root.pf
                fontFamily: root.fontName
            }
            ReclaimedText {
                id: mediumAmount
                objectName: "mediumReclaimed"
                points: root.entryData ? root.entryData.reclaimedFontSize : 19
                width: 120
                height: Math.min(mediumAmountLine.height, root.height - 2 * root.inset - mediumRing.height
                                 - mediumLabel.height - mediumBar.height - 3 * parent.spacing)
                FontMetrics {
                    id: mediumAmountLine
                    font: mediumAmount.font
                }
                fontSizeMode: Text.Fit
                verticalAlignment: Text.AlignVCenter
            }
            CaptionText {
                id: mediumLabel
                points: 10.5
                text: root.entryData ? root.entryData.reclaimedLabel : ""
                color: root.colors.inkTertiary || "black"
            }
            StorageFreeBar {
                id: mediumBar
                bar: root.entryData ? root.entryData.bar : ({})
                pointFactor: root.pf
                fontFamily: root.fontName
            }
        }

        Item {
            id: modulesColumn
            width: root.width - 2 * root.inset - 120 - 16
            height: root.height - 2 * root.inset

            Column {
                width: parent.width
                spacing: 4
                CaptionText {
                    points: 10.5
                    font.weight: Font.Medium
                    text: root.entryData ? root.entryData.modulesHeader : ""
                    color: root.colors.inkTertiary || "black"
                }
                CaptionText {
                    objectName: "modulesEmpty"
                    visible: text.length > 0
                    width: parent.width
                    points: 11
                    text: root.entryData ? root.entryData.modulesEmptyText : ""
                    color: root.colors.inkSecondary || "black"
                }
                Repeater {
                    model: root.entryData ? root.entryData.rows : []
                    delegate: Item {
                        id: moduleRow
                        required property var modelData
                        objectName: "moduleRow"
                        width: modulesColumn.width
                        height: Math.max(rowTitle.implicitHeight, rowDetail.implicitHeight)

                        Rectangle {
                            id: dot
                            anchors.verticalCenter: parent.verticalCenter
                            width: 5
                            height: 5
                            radius: 2.5
                            color: root.colors.brand || "black"
                            antialiasing: true
                        }
                        CaptionText {
                            id: rowTitle
                            anchors.verticalCenter: parent.verticalCenter
                            x: dot.width + 8
                            width: Math.min(implicitWidth, moduleRow.width - x)
                            points: 11.5
                            font.weight: Font.Medium
                            text: moduleRow.modelData.title
                            color: root.colors.inkPrimary || "black"
                        }
                        CaptionText {
                            id: rowDetail
                            anchors.verticalCenter: parent.verticalCenter
                            x: rowTitle.x + rowTitle.width + 8
                            width: Math.max(0, moduleRow.width - x)
                            points: 10.5
                            text: moduleRow.modelData.detail
                            color: root.colors.inkSecondary || "black"
                        }
                        LinkArea {
                            link: moduleRow.modelData.link
                            label: moduleRow.modelData.link.length > 0 ? moduleRow.modelData.title : ""
                        }
                    }
                }
            }

            Row {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 4
                SymbolIcon {
                    objectName: "mediumFooterSymbol"
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.entryData ? root.entryData.footerSymbol : ""
                    pointSize: 9.5
                    color: root.colors.inkSecondary || "black"
                }
                CaptionText {
                    objectName: "mediumFooter"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x
                    points: 10
                    text: root.entryData ? root.entryData.footerText : ""
                    color: root.colors.inkSecondary || "black"
                }
            }
        }
    }
}
