import QtQuick

// The content area of a container (panel, card, hover lift): as large as its largest child wants,
// so the container sizes itself around content that is anchored to fill it.
Item {
    implicitWidth: {
        let widest = 0
        for (let i = 0; i < children.length; ++i)
            widest = Math.max(widest, children[i].implicitWidth)
        return widest
    }
    implicitHeight: {
        let tallest = 0
        for (let i = 0; i < children.length; ++i)
            tallest = Math.max(tallest, children[i].implicitHeight)
        return tallest
    }
}
