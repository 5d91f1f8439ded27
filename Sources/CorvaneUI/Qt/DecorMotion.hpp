#pragma once

// The one "decor may animate" state every decorative loop of the interface binds to
// (`DecorMotion.animating`): the program's window active, input within the last few seconds, and
// reduce motion off (the rule is DecorMotionRule). Input is seen through an event filter on the
// application; the state settles by itself through a single-shot timer, so at rest nothing wakes.
// `windowInUse` is the same test without reduce motion: a live page (the monitor's graphs) redraws
// at its full pace while it holds and more sparingly at rest.
// One instance per process for QML; tests make their own with a clock of their choosing.

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "CorvaneUI/Tokens/DecorMotionRule.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane::ui {

class DecorMotion final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(bool windowInUse READ windowInUse NOTIFY windowInUseChanged)

public:
    using Clock = DecorMotionRule::Clock;
    using Now = std::function<Clock::time_point()>;

    static DecorMotion* instance();
    static DecorMotion* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Watches the application's input and state and the theme's reduce-motion switch. Not
    // default-constructible, so QML takes the process's instance from `create`.
    DecorMotion(Now now, std::chrono::milliseconds settle, QObject* parent = nullptr);

    bool animating() const { return animating_; }
    bool windowInUse() const { return windowInUse_; }

    // What the application's events and state tell the rule; public for tests that drive it.
    void noteInput();
    void setWindowActive(bool active);
    void setReduceMotion(bool on);
    // Reads the rule at the clock's time now (the settle timer calls it).
    void refresh();

signals:
    void animatingChanged();
    void windowInUseChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Now now_;
    DecorMotionRule rule_;
    QTimer settleTimer_;
    bool animating_ = false;
    bool windowInUse_ = false;
};

} // namespace corvane::ui
