#pragma once

// The platform-neutral form of one input event while the screen is being cleaned: its kind,
// point, modifiers and the decision to drop it or let it through, plus the event mask that picks
// which kinds are intercepted and the interface an input lock installer offers the session.
//
// Event type numbers, mask bits and modifier flag bits keep the values of the desktop event
// model the session was designed on (type n is mask bit 1 << n; Command 0x100000, Shift 0x20000,
// Option 0x80000, Control 0x40000), so the session's logic and its tests read the same on every
// platform; an installer converts its own events into ScreenCleaningEventFields and calls make().

#include <cstdint>
#include <functional>
#include <optional>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct ScreenCleaningPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenCleaningPoint&) const = default;
};

void to_json(Json& json, const ScreenCleaningPoint& point);
void from_json(const Json& json, ScreenCleaningPoint& point);

// A set of modifier keys; encodes as its raw number.
struct ScreenCleaningModifierFlags {
    static constexpr std::uint32_t command = 1;
    static constexpr std::uint32_t shift = 2;
    static constexpr std::uint32_t option = 4;
    static constexpr std::uint32_t control = 8;

    std::uint32_t rawValue = 0;

    // Command, Shift, Option and Control from an event flag word; every other bit is ignored.
    static ScreenCleaningModifierFlags fromEventFlags(std::uint64_t flags);
    bool contains(std::uint32_t member) const { return (rawValue & member) == member; }
    bool operator==(const ScreenCleaningModifierFlags&) const = default;
};

struct ScreenCleaningEventMask {
    static constexpr std::uint64_t keyboard = 0x1C00;
    static constexpr std::uint64_t mouse = 0x0E0000FE;
    static constexpr std::uint64_t scroll = 0x00400000;
    static constexpr std::uint64_t tablet = 0x01800000;
    static constexpr std::uint64_t all = keyboard | mouse | scroll | tablet;

    std::uint64_t rawValue = 0;

    bool containsType(std::uint32_t eventType) const { return eventType < 64 && (rawValue >> eventType & 1U) != 0; }
    bool operator==(const ScreenCleaningEventMask&) const = default;
};

static_assert(ScreenCleaningEventMask::all == 0x0FC01CFE);

// The fields an installer reads from one native event, in the numbering above.
struct ScreenCleaningEventFields {
    std::uint32_t type = 0;
    ScreenCleaningPoint location;
    std::int64_t keyCode = 0;
    std::int64_t autorepeat = 0;
    std::int64_t buttonNumber = 0;
    std::uint64_t flags = 0;
    std::int64_t scrollDeltaAxis1 = 0;  // vertical
    std::int64_t scrollDeltaAxis2 = 0;  // horizontal
};

struct ScreenCleaningInputEvent {
    enum class Kind {
        keyDown, keyUp, flagsChanged, mouseDown, mouseUp, mouseMoved, mouseDragged, scrollWheel, tabletPointer,
        systemDefined, other, tabletProximity,
    };

    Kind kind = Kind::other;
    // Payloads; those a kind does not carry stay at their defaults, so == compares kind and payload.
    std::uint16_t virtualKey = 0;
    bool isRepeat = false;
    ScreenCleaningModifierFlags modifiers;
    std::optional<ScreenCleaningPoint> location;  // present exactly for pointer and tablet-pointer kinds
    std::int64_t button = 0;
    std::int32_t deltaX = 0;
    std::int32_t deltaY = 0;
    std::uint16_t rawSubtype = 0;
    std::uint32_t rawType = 0;

    // Key codes outside 0...65535 and scroll deltas outside the 32-bit range are clamped.
    static ScreenCleaningInputEvent make(const ScreenCleaningEventFields& fields);

    // Everything but systemDefined and other may be dropped.
    bool isSwallowable() const { return kind != Kind::systemDefined && kind != Kind::other; }
    bool operator==(const ScreenCleaningInputEvent&) const = default;
};

enum class ScreenCleaningTapDecision { swallow, pass };

using ScreenCleaningTapToken = std::uint64_t;

// Puts an input lock in front of the user's session. The handler may be called on another thread.
class EventTapInstalling {
public:
    using Handler = std::function<ScreenCleaningTapDecision(const ScreenCleaningInputEvent&)>;
    virtual ~EventTapInstalling() = default;
    // No token when no lock could be put in place.
    virtual std::optional<ScreenCleaningTapToken> installInputTap(ScreenCleaningEventMask mask, Handler handler) = 0;
    // An unknown token is ignored.
    virtual void removeInputTap(ScreenCleaningTapToken token) = 0;
};

} // namespace corvane
