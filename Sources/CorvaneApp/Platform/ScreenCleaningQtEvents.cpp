#include "CorvaneApp/Platform/ScreenCleaningQtEvents.hpp"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>
#include <QtGui/QWheelEvent>


namespace corvane::app {

namespace {

// Modifier bits of the event flag word the neutral events are made from.
constexpr std::uint64_t kScreenCleaningCommandFlag = 0x100000;
constexpr std::uint64_t kScreenCleaningShiftFlag = 0x20000;
constexpr std::uint64_t kScreenCleaningOptionFlag = 0x80000;
constexpr std::uint64_t kScreenCleaningControlFlag = 0x40000;

std::uint64_t screenCleaningFlags(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::MetaModifier) flags |= kScreenCleaningCommandFlag;
    if (modifiers & Qt::ShiftModifier) flags |= kScreenCleaningShiftFlag;
    if (modifiers & Qt::AltModifier) flags |= kScreenCleaningOptionFlag;
    if (modifiers & Qt::ControlModifier) flags |= kScreenCleaningControlFlag;
    return flags;
}

// The flag a modifier key sets while held; 0 for Caps Lock and the other lock keys, which change
// no modifier the session looks at; nothing for ordinary keys.
std::optional<std::uint64_t> screenCleaningModifierKeyFlag(int key) {
    switch (key) {
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return kScreenCleaningCommandFlag;
    case Qt::Key_Shift: return kScreenCleaningShiftFlag;
    case Qt::Key_Alt: return kScreenCleaningOptionFlag;
    case Qt::Key_Control: return kScreenCleaningControlFlag;
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_AltGr:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return 0;
    default: return std::nullopt;
    }
}

ScreenCleaningPoint screenCleaningPoint(const QPointF& point) { return {point.x(), point.y()}; }

// Button numbers as the neutral events count them: left 0, right 1, middle 2, then the extra buttons.
std::int64_t screenCleaningButtonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: {
        std::int64_t number = 0;
        for (auto bits = static_cast<unsigned>(button); bits > 1; bits >>= 1) ++number;
        return number;
    }
    }
}

std::optional<ScreenCleaningEventFields> screenCleaningKeyFields(const QKeyEvent& key) {
    ScreenCleaningEventFields fields;
    const bool press = key.type() == QEvent::KeyPress;
    if (const auto flag = screenCleaningModifierKeyFlag(key.key())) {
        fields.type = 12;
        // Qt reports the modifiers of a modifier key's own event inconsistently between keys
        // (before the change for Super, after it for Shift), so the key's own bit is set or
        // cleared explicitly.
        fields.flags = screenCleaningFlags(key.modifiers());
        fields.flags = press ? (fields.flags | *flag) : (fields.flags & ~*flag);
        return fields;
    }
    fields.type = press ? 10 : 11;
    fields.keyCode = key.nativeScanCode() != 0 ? static_cast<std::int64_t>(key.nativeScanCode()) : key.key();
    fields.autorepeat = key.isAutoRepeat() ? 1 : 0;
    return fields;
}

std::optional<ScreenCleaningEventFields> screenCleaningMouseFields(const QMouseEvent& mouse) {
    ScreenCleaningEventFields fields;
    fields.location = screenCleaningPoint(mouse.globalPosition());
    const bool release = mouse.type() == QEvent::MouseButtonRelease;
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        fields.buttonNumber = screenCleaningButtonNumber(mouse.button());
        if (mouse.button() == Qt::LeftButton) {
            fields.type = release ? 2 : 1;
        } else if (mouse.button() == Qt::RightButton) {
            fields.type = release ? 4 : 3;
        } else {
            fields.type = release ? 26 : 25;
        }
        return fields;
    case QEvent::MouseMove:
        if (mouse.buttons() & Qt::LeftButton) {
            fields.type = 6;
        } else if (mouse.buttons() & Qt::RightButton) {
            fields.type = 7;
            fields.buttonNumber = 1;
        } else if (mouse.buttons() != Qt::NoButton) {
            fields.type = 27;
            fields.buttonNumber = 2;
        } else {
            fields.type = 5;
        }
        return fields;
    default: return std::nullopt;
    }
}

// Wheel steps as whole lines (120 units of angle each); a partial step still counts as one.
std::int64_t screenCleaningWheelSteps(int angle) {
    if (angle == 0) return 0;
    const int steps = angle / 120;
    return steps != 0 ? steps : (angle > 0 ? 1 : -1);
}

} // namespace

std::optional<ScreenCleaningEventFields> screenCleaningEventFields(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return screenCleaningKeyFields(static_cast<const QKeyEvent&>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return screenCleaningMouseFields(static_cast<const QMouseEvent&>(event));
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        ScreenCleaningEventFields fields;
        fields.type = 22;
        fields.location = screenCleaningPoint(wheel.globalPosition());
        fields.scrollDeltaAxis1 = screenCleaningWheelSteps(wheel.angleDelta().y());
        fields.scrollDeltaAxis2 = screenCleaningWheelSteps(wheel.angleDelta().x());
        return fields;
    }
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: {
        ScreenCleaningEventFields fields;
        fields.type = 23;
        fields.location = screenCleaningPoint(static_cast<const QTabletEvent&>(event).globalPosition());
        return fields;
    }
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity: {
        ScreenCleaningEventFields fields;
        fields.type = 24;
        return fields;
    }
    default: return std::nullopt;
    }
}

} // namespace corvane::app
