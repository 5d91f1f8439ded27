#include "CorvaneApp/Platform/ScreenCleaningQtEvents.hpp"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <gtest/gtest.h>

namespace corvane::app {
namespace {

using Kind = ScreenCleaningInputEvent::Kind;

ScreenCleaningInputEvent qtEventsExpected(Kind kind) {
    ScreenCleaningInputEvent event;
    event.kind = kind;
    return event;
}

ScreenCleaningInputEvent qtEventsKey(Kind kind, std::uint16_t key, bool repeat = false) {
    auto event = qtEventsExpected(kind);
    event.virtualKey = key;
    event.isRepeat = repeat;
    return event;
}

ScreenCleaningInputEvent qtEventsFlags(std::uint32_t modifiers) {
    auto event = qtEventsExpected(Kind::flagsChanged);
    event.modifiers.rawValue = modifiers;
    return event;
}

ScreenCleaningInputEvent qtEventsPointer(Kind kind, double x, double y, std::int64_t button = 0) {
    auto event = qtEventsExpected(kind);
    event.location = ScreenCleaningPoint{x, y};
    event.button = button;
    return event;
}

std::optional<ScreenCleaningInputEvent> qtEventsConverted(const QEvent& event) {
    const auto fields = screenCleaningEventFields(event);
    if (!fields) return std::nullopt;
    return ScreenCleaningInputEvent::make(*fields);
}

// Qt's events keep their points inside themselves, so each is built where it is converted.
TEST(ScreenCleaningQtEvents, KeysAndModifierKeys) {
    using M = ScreenCleaningModifierFlags;
    const struct {
        const char* name;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        bool repeat;
        ScreenCleaningInputEvent expected;
    } cases[] = {
        {"a down", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, false, qtEventsKey(Kind::keyDown, 38)},
        {"a repeat", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, true, qtEventsKey(Kind::keyDown, 38, true)},
        {"a up", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, false, qtEventsKey(Kind::keyUp, 38)},
        // Super is Command, whether or not Qt already counts it as held.
        {"super down", QEvent::KeyPress, Qt::Key_Super_L, Qt::NoModifier, 133, false, qtEventsFlags(M::command)},
        {"super up", QEvent::KeyRelease, Qt::Key_Super_L, Qt::MetaModifier, 133, false, qtEventsFlags(0)},
        {"meta down", QEvent::KeyPress, Qt::Key_Meta, Qt::MetaModifier, 133, false, qtEventsFlags(M::command)},
        {"shift with super held", QEvent::KeyPress, Qt::Key_Shift, Qt::MetaModifier, 50, false,
         qtEventsFlags(M::command | M::shift)},
        {"shift up, super held", QEvent::KeyRelease, Qt::Key_Shift, Qt::MetaModifier | Qt::ShiftModifier, 50, false,
         qtEventsFlags(M::command)},
        {"alt is option", QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, 64, false, qtEventsFlags(M::option)},
        {"control", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 37, false, qtEventsFlags(M::control)},
        // Caps Lock changes no modifier the lock looks at, and keeps a held Command.
        {"caps lock", QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 66, false, qtEventsFlags(0)},
        {"caps lock, super held", QEvent::KeyPress, Qt::Key_CapsLock, Qt::MetaModifier, 66, false, qtEventsFlags(M::command)},
    };
    for (const auto& row : cases) {
        const QKeyEvent event(row.type, row.key, row.modifiers, row.scanCode, 0, 0, QString(), row.repeat);
        EXPECT_EQ(qtEventsConverted(event), row.expected) << row.name;
    }
}

TEST(ScreenCleaningQtEvents, PointerAndWheelAtGlobalPositions) {
    const QPointF local(5, 6);
    const struct {
        const char* name;
        QEvent::Type type;
        QPointF global;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        ScreenCleaningInputEvent expected;
    } mice[] = {
        {"left down", QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton, qtEventsPointer(Kind::mouseDown, 30, 40, 0)},
        {"right down", QEvent::MouseButtonPress, {30, 40}, Qt::RightButton, Qt::RightButton, qtEventsPointer(Kind::mouseDown, 30, 40, 1)},
        {"middle double", QEvent::MouseButtonDblClick, {1, 2}, Qt::MiddleButton, Qt::MiddleButton,
         qtEventsPointer(Kind::mouseDown, 1, 2, 2)},
        {"left up", QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton, qtEventsPointer(Kind::mouseUp, 7, 8, 0)},
        {"right up", QEvent::MouseButtonRelease, {7, 8}, Qt::RightButton, Qt::NoButton, qtEventsPointer(Kind::mouseUp, 7, 8, 1)},
        {"move", QEvent::MouseMove, {9, 10}, Qt::NoButton, Qt::NoButton, qtEventsPointer(Kind::mouseMoved, 9, 10)},
        {"left drag", QEvent::MouseMove, {9, 10}, Qt::NoButton, Qt::LeftButton, qtEventsPointer(Kind::mouseDragged, 9, 10, 0)},
        {"right drag", QEvent::MouseMove, {9, 10}, Qt::NoButton, Qt::RightButton, qtEventsPointer(Kind::mouseDragged, 9, 10, 1)},
    };
    for (const auto& row : mice) {
        const QMouseEvent event(row.type, local, row.global, row.button, row.buttons, Qt::NoModifier);
        EXPECT_EQ(qtEventsConverted(event), row.expected) << row.name;
    }

    const struct {
        QPoint angle;
        std::int32_t deltaX;
        std::int32_t deltaY;
    } wheels[] = {{{0, -240}, 0, -2}, {{60, 0}, 1, 0}, {{-30, 120}, -1, 1}};
    for (const auto& row : wheels) {
        const QWheelEvent wheel(local, QPointF(11, 12), QPoint(), row.angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        auto expected = qtEventsPointer(Kind::scrollWheel, 11, 12);
        expected.deltaX = row.deltaX;
        expected.deltaY = row.deltaY;
        EXPECT_EQ(qtEventsConverted(wheel), expected) << row.angle.x() << "," << row.angle.y();
    }

    // What is not input is not converted.
    for (const auto type : {QEvent::FocusIn, QEvent::Expose, QEvent::Enter, QEvent::UpdateRequest}) {
        EXPECT_FALSE(screenCleaningEventFields(QEvent(type)).has_value()) << type;
    }
}

} // namespace
} // namespace corvane::app
