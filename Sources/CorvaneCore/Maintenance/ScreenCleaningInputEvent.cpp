/*
 * Builds one platform-neutral input event from the numbered fields of a native one, and converts
 * points to and from JSON. The type number picks the kind, and only what that kind carries is
 * filled in, so that comparing two events is not disturbed by unrelated fields. No type number is
 * refused, since unlisted ones become kind other.
 */
#include "CorvaneCore/Maintenance/ScreenCleaningInputEvent.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace corvane {

namespace {

// Clamped while still 64 bits wide, so 3,000,000,000 becomes 2,147,483,647 rather than wrapping to
// a negative delta.
std::int32_t screenCleaningClampDelta(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

ScreenCleaningInputEvent screenCleaningPointerEvent(ScreenCleaningInputEvent::Kind kind, const ScreenCleaningEventFields& fields,
                                                    bool withButton) {
    ScreenCleaningInputEvent event;
    event.kind = kind;
    event.location = fields.location;
    if (withButton) event.button = fields.buttonNumber;
    return event;
}

} // namespace

void to_json(Json& json, const ScreenCleaningPoint& point) { json = Json{{"x", point.x}, {"y", point.y}}; }

void from_json(const Json& json, ScreenCleaningPoint& point) {
    point = {requireMember<double>(json, "x"), requireMember<double>(json, "y")};
}

ScreenCleaningModifierFlags ScreenCleaningModifierFlags::fromEventFlags(std::uint64_t flags) {
    ScreenCleaningModifierFlags result;
    // The flag word and the result number their bits differently, so each is translated: 0x120000
    // holds Command and Shift and gives 1 | 2 = 3.
    if (flags & 0x100000) result.rawValue |= command;
    if (flags & 0x20000) result.rawValue |= shift;
    if (flags & 0x80000) result.rawValue |= option;
    if (flags & 0x40000) result.rawValue |= control;
    return result;
}

ScreenCleaningInputEvent ScreenCleaningInputEvent::make(const ScreenCleaningEventFields& fields) {
    using enum Kind;
    ScreenCleaningInputEvent event;
    switch (fields.type) {
    case 1: case 3: case 25: return screenCleaningPointerEvent(mouseDown, fields, true);
    case 2: case 4: case 26: return screenCleaningPointerEvent(mouseUp, fields, true);
    case 5: return screenCleaningPointerEvent(mouseMoved, fields, false);
    case 6: case 7: case 27: return screenCleaningPointerEvent(mouseDragged, fields, true);
    case 10:
    case 11:
        event.kind = fields.type == 10 ? keyDown : keyUp;
        event.virtualKey = static_cast<std::uint16_t>(std::clamp<std::int64_t>(fields.keyCode, 0, 0xFFFF));
        // Only a key-down can be a repeat; for a key-up the autorepeat field is ignored.
        event.isRepeat = fields.type == 10 && fields.autorepeat != 0;
        return event;
    case 12:
        event.kind = flagsChanged;
        event.modifiers = ScreenCleaningModifierFlags::fromEventFlags(fields.flags);
        return event;
    case 22:
        event = screenCleaningPointerEvent(scrollWheel, fields, false);
        event.deltaX = screenCleaningClampDelta(fields.scrollDeltaAxis2);
        event.deltaY = screenCleaningClampDelta(fields.scrollDeltaAxis1);
        return event;
    case 23: return screenCleaningPointerEvent(tabletPointer, fields, false);
    case 24: event.kind = tabletProximity; return event;
    case 14: event.kind = systemDefined; return event;
    default:
        event.kind = other;
        // The number is kept so that two different unlisted types still compare as unequal;
        // isSwallowable() is false for this kind.
        event.rawType = fields.type;
        return event;
    }
}

} // namespace corvane
