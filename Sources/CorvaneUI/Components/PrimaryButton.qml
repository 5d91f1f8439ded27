import QtQuick
import Corvane.UI

// The filled call to action, in `tone` "brand", "energy" or "danger" (see StyledButton).
StyledButton {
    buttonStyle: "primary"
}
