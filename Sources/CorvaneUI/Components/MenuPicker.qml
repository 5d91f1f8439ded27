import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.UI

// A pop-up picker: the title of `currentValue` (and its symbol, when it has one) beside a chevron;
// clicking it, or Space or Down while it has focus, opens the list of `options` ({value, title,
// symbol?}). Choosing a row (click, or Up/Down then Return or Space) emits `activated(value)` and
// closes the list; Escape or a press outside closes it without a choice. `currentValue` stays the
// caller's. With no matching option the picker shows `placeholder`.
T.Control {
    id: control

    property var options: []
    property var currentValue
    property string placeholder
    property string accessibleName
    property string accessibleHint
    // What assistive technology reads as the value; by default the title shown.
    property string accessibleValue: currentTitle
    readonly property int currentIndex: indexOf(currentValue)
    readonly property string currentTitle: currentIndex >= 0 ? String(options[currentIndex].title) : placeholder
    readonly property string currentSymbol: currentIndex >= 0 ? (options[currentIndex].symbol ?? "") : ""
    readonly property bool menuOpen: menu.opened
    readonly property alias menuList: menu // the pop-up list (its rows are "menuRow<index>")
    readonly property var look: Metrics.menuLook()
    readonly property var buttonLook: Metrics.buttonLook("ghost", "")
    property int highlightedIndex: -1
    property bool openedByKeyboard: false

    signal activated(var value)

    function indexOf(value) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value) return i
        }
        return -1
    }
    function openMenu() {
        showList(false)
    }
    function showList(byKeyboard) {
        if (!enabled || options.length === 0) return
        highlightedIndex = Math.max(0, currentIndex)
        openedByKeyboard = byKeyboard
        menu.open()
    }
    function choose(index) {
        if (index < 0 || index >= options.length) return
        const value = options[index].value
        menu.close()
        activated(value)
    }
    function moveHighlight(step) {
        highlightedIndex = Math.max(0, Math.min(options.length - 1, highlightedIndex + step))
    }

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : Metrics.controlDisabledOpacity()
    leftPadding: buttonLook.horizontalPadding
    rightPadding: buttonLook.horizontalPadding
    topPadding: buttonLook.verticalPadding
    bottomPadding: buttonLook.verticalPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: Metrics.controlAccessibleDescription(accessibleValue, accessibleHint)
    Accessible.focusable: true
    Accessible.onPressAction: openMenu()

    Keys.onSpacePressed: (event) => { event.accepted = true; showList(true) }
    Keys.onDownPressed: (event) => { event.accepted = true; showList(true) }

    TapHandler {
        onTapped: control.openMenu()
    }

    background: Item {
        ContinuousShape {
            anchors.fill: parent
            cornerRadius: control.buttonLook.cornerRadius
            fillColor: {
                const fill = control.menuOpen ? control.buttonLook.pressed : control.buttonLook.released
                return Theme[fill.group][fill.name]
            }
            strokeColor: Theme[control.buttonLook.outline.group][control.buttonLook.outline.name]
            strokeWidth: 1
        }
        FocusRing {
            shown: control.visualFocus
            controlRadius: control.buttonLook.cornerRadius
        }
    }

    contentItem: RowLayout {
        spacing: control.look.spacing

        SymbolIcon {
            visible: control.currentSymbol !== ""
            name: control.currentSymbol
            pointSize: control.look.symbolSize
            color: Theme[control.look.rowSymbol.group][control.look.rowSymbol.name]
            Accessible.ignored: true
        }
        Text {
            objectName: "menuTitle"
            text: control.currentTitle
            textFormat: Text.PlainText
            font: Theme.typo.control
            color: Theme[control.buttonLook.label.group][control.buttonLook.label.name]
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        SymbolIcon {
            name: "chevron.down"
            pointSize: control.look.indicatorSize
            weight: Font.DemiBold
            color: Theme[control.look.indicator.group][control.look.indicator.name]
            Accessible.ignored: true
        }
    }

    T.Popup {
        id: menu

        objectName: "menuList"
        y: control.height + control.look.listGap
        width: Math.max(control.width, implicitWidth)
        padding: control.look.listPadding
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        // Focus comes back to the picker, with its ring when the list was opened from the keyboard.
        onClosed: control.forceActiveFocus(control.openedByKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)

        background: ContinuousShape {
            cornerRadius: control.look.listRadius
            fillColor: Theme[control.look.listFill.group][control.look.listFill.name]
            strokeColor: Theme[control.look.listOutline.group][control.look.listOutline.name]
            strokeWidth: 1
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: ShadowEffect {
                shadowRadius: control.look.shadowRadius
                verticalOffset: control.look.shadowOffsetY
                color: Theme.panelShadow
            }
        }

        contentItem: Column {
            focus: true
            Accessible.role: Accessible.List
            Accessible.name: control.accessibleName
            Keys.onUpPressed: (event) => { event.accepted = true; control.moveHighlight(-1) }
            Keys.onDownPressed: (event) => { event.accepted = true; control.moveHighlight(1) }
            Keys.onReturnPressed: (event) => { event.accepted = true; control.choose(control.highlightedIndex) }
            Keys.onEnterPressed: (event) => { event.accepted = true; control.choose(control.highlightedIndex) }
            Keys.onSpacePressed: (event) => { event.accepted = true; control.choose(control.highlightedIndex) }

            Repeater {
                model: control.options

                Item {
                    id: row

                    required property var modelData
                    required property int index
                    readonly property bool current: index === control.currentIndex

                    objectName: "menuRow" + index
                    width: Math.max(implicitWidth, menu.availableWidth)
                    implicitWidth: rowContent.implicitWidth + 2 * control.look.rowHorizontalPadding
                    implicitHeight: rowContent.implicitHeight + 2 * control.look.rowVerticalPadding
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: String(modelData.title)
                    Accessible.checkable: true
                    Accessible.checked: current
                    Accessible.onPressAction: control.choose(index)

                    ContinuousShape {
                        anchors.fill: parent
                        visible: row.index === control.highlightedIndex
                        cornerRadius: control.look.rowRadius
                        fillColor: Theme[control.look.rowHighlight.group][control.look.rowHighlight.name]
                    }
                    RowLayout {
                        id: rowContent
                        anchors.fill: parent
                        anchors.leftMargin: control.look.rowHorizontalPadding
                        anchors.rightMargin: control.look.rowHorizontalPadding
                        spacing: control.look.spacing

                        SymbolIcon {
                            name: "checkmark"
                            pointSize: control.look.symbolSize
                            weight: Font.DemiBold
                            color: Theme[control.look.checkmark.group][control.look.checkmark.name]
                            opacity: row.current ? 1 : 0
                            Accessible.ignored: true
                        }
                        SymbolIcon {
                            visible: (row.modelData.symbol ?? "") !== ""
                            name: row.modelData.symbol ?? ""
                            pointSize: control.look.symbolSize
                            color: Theme[control.look.rowSymbol.group][control.look.rowSymbol.name]
                            Accessible.ignored: true
                        }
                        Text {
                            text: String(row.modelData.title)
                            textFormat: Text.PlainText
                            font: Theme.typo.body
                            color: Theme[control.look.rowText.group][control.look.rowText.name]
                            maximumLineCount: 1
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                    }
                    HoverHandler {
                        onHoveredChanged: if (hovered) control.highlightedIndex = row.index
                    }
                    TapHandler {
                        onTapped: control.choose(row.index)
                    }
                }
            }
        }
    }
}
