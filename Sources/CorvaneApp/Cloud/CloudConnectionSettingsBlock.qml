import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The cloud connections section of the settings screen: the header with its Refresh, a card with
// one row per provider (hairlines between neighbours), and the fixed statement of what Corvane
// reads and may delete. Everything shown comes from `model.block`; every control calls the model.
// While the model presents a review, the sheet shows the remote review of its provider.
ColumnLayout {
    id: block

    // The block's CloudConnectionsViewModel (or a stand-in with the same members).
    property var model: null
    readonly property var presentation: model ? model.block : ({})
    readonly property var rows: presentation.rows ?? []

    objectName: "cloudConnectionsBlock"
    Layout.fillWidth: true
    spacing: 12

    EyebrowHeader {
        Layout.fillWidth: true
        eyebrow: block.presentation.eyebrow ?? ""
        title: block.presentation.title ?? ""
        trailing: Component {
            QuietButton {
                objectName: "cloudRefresh"
                text: block.presentation.refresh ? block.presentation.refresh.text : ""
                Accessible.name: block.presentation.refresh ? block.presentation.refresh.accessibilityLabel : ""
                Accessible.description: block.presentation.refresh ? block.presentation.refresh.accessibilityHint : ""
                onClicked: if (block.model) block.model.refreshConnections()
            }
        }
    }

    MosaicCard {
        objectName: "cloudProvidersCard"
        Layout.fillWidth: true
        implicitHeight: providerList.implicitHeight + 8
        accent: Theme.palette.sky
        cornerRadius: 16
        interactive: false

        ColumnLayout {
            id: providerList
            y: 4
            width: parent.width
            spacing: 0

            Repeater {
                model: block.rows
                delegate: ColumnLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0

                    CloudProviderRow {
                        row: modelData
                        model: block.model
                    }
                    Hairline {
                        visible: index < block.rows.length - 1
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "cloudDataAccess"
        Layout.fillWidth: true
        implicitHeight: statement.implicitHeight + 24
        radius: 10
        color: Theme.surface.control
        Accessible.role: Accessible.StaticText
        Accessible.name: block.presentation.statementLabel ?? ""

        ColumnLayout {
            id: statement
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4

            Text {
                Layout.fillWidth: true
                text: block.presentation.statementTitle ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.labelStrong
                color: Theme.ink.primary
            }
            Text {
                Layout.fillWidth: true
                text: block.presentation.statementBody ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.secondary
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: block.presentation.statementFootnote ?? ""
                textFormat: Text.PlainText
                font: Theme.typo.label
                color: Theme.ink.tertiary
                wrapMode: Text.Wrap
            }
        }
    }

    // The remote review sheet of `model.reviewProvider`, built while the model presents it; its
    // close action is `model.closeReview()`.
    Loader {
        objectName: "cloudReviewSheet"
        active: block.model ? block.model.isReviewPresented : false
        source: "qrc:/qt/qml/Corvane/App/CloudRemoteReviewView.qml"
        onLoaded: item.review = Qt.binding(() => block.model ? block.model.review : null)
        Layout.preferredWidth: 0
        Layout.preferredHeight: 0
    }
}
