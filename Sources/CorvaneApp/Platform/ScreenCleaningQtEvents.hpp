#pragma once

// Qt's input events in the screen-cleaning session's neutral form. Super (Qt's Meta) stands for
// Command and Alt for Option, so the unlock gesture is holding the Super key here. A press or
// release of a modifier key becomes a flagsChanged event carrying the modifiers held after it;
// keys carry the X key code, pointer events their global position.

#include <optional>

#include "CorvaneCore/Maintenance/ScreenCleaningInputEvent.hpp"

class QEvent;

namespace corvane::app {

// The event fields of one Qt input event; nothing for events that are not keyboard, pointer,
// scroll or tablet input (paint, focus, enter and leave, ...).
std::optional<ScreenCleaningEventFields> screenCleaningEventFields(const QEvent& event);

} // namespace corvane::app
