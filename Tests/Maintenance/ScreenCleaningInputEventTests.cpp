#include "CorvaneCore/Maintenance/ScreenCleaningInputEvent.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Kind = ScreenCleaningInputEvent::Kind;

TEST(ScreenCleaningInputEvent, ConvertsEveryTypeNumber) {
    const ScreenCleaningPoint at{12.5, 40};
    const struct {
        std::uint32_t type;
        Kind kind;
        bool hasLocation;
        std::int64_t button;
    } cases[] = {
        {1, Kind::mouseDown, true, 2}, {3, Kind::mouseDown, true, 2}, {25, Kind::mouseDown, true, 2},
        {2, Kind::mouseUp, true, 2},   {4, Kind::mouseUp, true, 2},   {26, Kind::mouseUp, true, 2},
        {5, Kind::mouseMoved, true, 0}, {6, Kind::mouseDragged, true, 2}, {7, Kind::mouseDragged, true, 2},
        {27, Kind::mouseDragged, true, 2}, {23, Kind::tabletPointer, true, 0}, {24, Kind::tabletProximity, false, 0},
        {14, Kind::systemDefined, false, 0}, {11, Kind::keyUp, false, 0},
    };
    for (const auto& row : cases) {
        ScreenCleaningEventFields fields;
        fields.type = row.type;
        fields.location = at;
        fields.buttonNumber = 2;
        const auto event = ScreenCleaningInputEvent::make(fields);
        EXPECT_EQ(event.kind, row.kind) << row.type;
        EXPECT_EQ(event.location.has_value(), row.hasLocation) << row.type;
        EXPECT_EQ(event.button, row.button) << row.type;
        EXPECT_EQ(event.isSwallowable(), row.kind != Kind::systemDefined) << row.type;
    }
    ScreenCleaningEventFields unknown;
    unknown.type = 29;
    const auto other = ScreenCleaningInputEvent::make(unknown);
    EXPECT_EQ(other.kind, Kind::other);
    EXPECT_EQ(other.rawType, 29u);
    EXPECT_FALSE(other.isSwallowable());
}

TEST(ScreenCleaningInputEvent, CarriesKeysRepeatsScrollAxesAndModifiers) {
    ScreenCleaningEventFields key;
    key.type = 10;
    key.keyCode = 53;
    key.autorepeat = 1;
    const auto down = ScreenCleaningInputEvent::make(key);
    EXPECT_EQ(down.kind, Kind::keyDown);
    EXPECT_EQ(down.virtualKey, 53);
    EXPECT_TRUE(down.isRepeat);
    key.keyCode = 70'000;
    EXPECT_EQ(ScreenCleaningInputEvent::make(key).virtualKey, 0xFFFF);

    ScreenCleaningEventFields scroll;
    scroll.type = 22;
    scroll.scrollDeltaAxis1 = -3;
    scroll.scrollDeltaAxis2 = 5'000'000'000;
    const auto wheel = ScreenCleaningInputEvent::make(scroll);
    EXPECT_EQ(wheel.deltaY, -3);
    EXPECT_EQ(wheel.deltaX, std::numeric_limits<std::int32_t>::max());

    const struct {
        std::uint64_t flags;
        std::uint32_t modifiers;
    } flagCases[] = {{0x120000, ScreenCleaningModifierFlags::command | ScreenCleaningModifierFlags::shift},
                     {0x10000, 0},  // Caps Lock alone
                     {0xC0000, ScreenCleaningModifierFlags::option | ScreenCleaningModifierFlags::control}};
    for (const auto& row : flagCases) {
        ScreenCleaningEventFields changed;
        changed.type = 12;
        changed.flags = row.flags;
        EXPECT_EQ(ScreenCleaningInputEvent::make(changed).modifiers.rawValue, row.modifiers) << row.flags;
    }
}

TEST(ScreenCleaningEventMask, NamedMembersSelectTheirTypes) {
    EXPECT_EQ(ScreenCleaningEventMask::all, 0x0FC01CFEu);
    const ScreenCleaningEventMask keyboard{ScreenCleaningEventMask::keyboard};
    for (std::uint32_t type : {10u, 11u, 12u}) EXPECT_TRUE(keyboard.containsType(type));
    for (std::uint32_t type : {1u, 5u, 22u, 23u, 64u}) EXPECT_FALSE(keyboard.containsType(type));
    const ScreenCleaningEventMask all{ScreenCleaningEventMask::all};
    for (std::uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u, 11u, 12u, 22u, 23u, 24u, 25u, 26u, 27u}) EXPECT_TRUE(all.containsType(type));
    EXPECT_FALSE(all.containsType(14));
}

} // namespace
} // namespace corvane
