import QtQuick
import Corvane.UI

// The low-emphasis text button with a fill only while pressed (see StyledButton).
StyledButton {
    buttonStyle: "quiet"
}
