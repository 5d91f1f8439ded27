import QtQuick
import Corvane.UI

// The outlined secondary button (see StyledButton).
StyledButton {
    buttonStyle: "ghost"
}
