import QtQuick
import QtQuick.Layouts
import Corvane.UI

// The product account: four fields bound to the view model's texts (the authorization code
// masked, so it reaches no accessible value and no capture), sign-in, the deletion request (the
// window's confirmation comes first) and sign-out, then the status line. The stored sign-in record
// is read when the block first shows, so "Sign out" is right after a restart.
ColumnLayout {
    id: block

    property var account: ({})
    property var viewModel: null
    readonly property var fields: account.fields ?? []

    objectName: "settingsAccount"
    Layout.fillWidth: true
    spacing: 12

    Component.onCompleted: if (viewModel && viewModel.loadAccountSnapshotIfNeeded) viewModel.loadAccountSnapshotIfNeeded()

    component AccountField: ColumnLayout {
        id: field
        property var spec: ({})
        property var viewModel: null
        Layout.fillWidth: true
        spacing: 4
        Text {
            text: field.spec.label ?? ""
            textFormat: Text.PlainText
            font: Theme.typo.eyebrow
            color: Theme.ink.tertiary
        }
        TextInputField {
            objectName: "accountField_" + (field.spec.property ?? "")
            Layout.fillWidth: true
            masked: field.spec.masked ?? false
            accessibleName: field.spec.label ?? ""
            text: field.viewModel && field.spec.property ? (field.viewModel[field.spec.property] ?? "") : ""
            onEdited: (text) => { if (field.viewModel) field.viewModel[field.spec.property] = text }
        }
    }

    EyebrowHeader {
        eyebrow: block.account.header ? block.account.header.eyebrow : ""
        title: block.account.header ? block.account.header.title : ""
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        MosaicCard {
            objectName: "settingsCard"
            Layout.fillWidth: true
            implicitHeight: credentials.implicitHeight + 24
            accent: Theme.palette.violet
            cornerRadius: 16
            interactive: false

            ColumnLayout {
                id: credentials
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    AccountField { spec: block.fields[0] ?? ({}); viewModel: block.viewModel; Layout.preferredWidth: 1 }
                    AccountField { spec: block.fields[1] ?? ({}); viewModel: block.viewModel; Layout.preferredWidth: 1 }
                }
                AccountField { spec: block.fields[2] ?? ({}); viewModel: block.viewModel }
                AccountField { spec: block.fields[3] ?? ({}); viewModel: block.viewModel }
            }
        }

        RowLayout {
            spacing: 8
            GhostButton {
                objectName: "accountSignIn"
                text: block.account.signIn ? block.account.signIn.title : ""
                Accessible.name: block.account.signIn ? block.account.signIn.accessibilityLabel : ""
                Accessible.description: block.account.signIn ? block.account.signIn.accessibilityHint : ""
                onClicked: if (block.viewModel) block.viewModel.signInWithBackend()
            }
        }
        RowLayout {
            spacing: 8
            PrimaryButton {
                objectName: "accountDeleteData"
                tone: "danger"
                enabled: block.account.deleteEnabled ?? false
                text: block.account.deleteData ? block.account.deleteData.title : ""
                Accessible.name: block.account.deleteData ? block.account.deleteData.accessibilityLabel : ""
                Accessible.description: block.account.deleteData ? block.account.deleteData.accessibilityHint : ""
                onClicked: if (block.viewModel) block.viewModel.requestAccountDataDeletionConfirmation()
            }
            QuietButton {
                objectName: "accountSignOut"
                enabled: block.account.signOutEnabled ?? false
                text: block.account.signOut ? block.account.signOut.title : ""
                Accessible.name: block.account.signOut ? block.account.signOut.accessibilityLabel : ""
                Accessible.description: block.account.signOut ? block.account.signOut.accessibilityHint : ""
                onClicked: if (block.viewModel) block.viewModel.signOutAccount()
            }
        }
        Text {
            objectName: "accountDeleteUnavailable"
            visible: text !== ""
            Layout.fillWidth: true
            text: block.account.deleteUnavailableReason ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.typo.label
            color: Theme.ink.tertiary
        }
        Text {
            objectName: "accountMessage"
            visible: text !== ""
            Layout.fillWidth: true
            text: block.account.message ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.typo.label
            color: Theme.ink.secondary
        }
    }
}
