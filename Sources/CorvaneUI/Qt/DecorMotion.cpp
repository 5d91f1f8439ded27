#include "DecorMotion.hpp"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtQml/QJSEngine>

#include "Theme.hpp"

namespace corvane::ui {

DecorMotion* DecorMotion::instance() {
    static DecorMotion* motion = new DecorMotion(Clock::now, DecorMotionRule::defaultSettle); // lives for the process, shared by every engine
    return motion;
}

DecorMotion* DecorMotion::create(QQmlEngine*, QJSEngine*) {
    DecorMotion* motion = instance();
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    return motion;
}

DecorMotion::DecorMotion(Now now, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), now_(std::move(now)), rule_(settle) {
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &DecorMotion::refresh);
    Theme* theme = Theme::instance();
    rule_.setReduceMotion(theme->reduceMotion());
    connect(theme, &Theme::accessibilityChanged, this, [this, theme] { setReduceMotion(theme->reduceMotion()); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        application->installEventFilter(this);
        rule_.setWindowActive(QGuiApplication::applicationState() == Qt::ApplicationActive, now_());
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setWindowActive(state == Qt::ApplicationActive); });
    }
    refresh();
}

void DecorMotion::noteInput() {
    rule_.noteInput(now_());
    // Pointer moves arrive by the hundred: the timer is set again only once the state settles or
    // when it was not running.
    if (!windowInUse_ || !settleTimer_.isActive()) refresh();
}

void DecorMotion::setWindowActive(bool active) {
    rule_.setWindowActive(active, now_());
    refresh();
}

void DecorMotion::setReduceMotion(bool on) {
    rule_.setReduceMotion(on);
    refresh();
}

void DecorMotion::refresh() {
    const auto now = now_();
    // Both states end at the same moment (reduce motion only holds the decor still), so one timer
    // settles them.
    const auto left = rule_.inUseFor(now);
    settleTimer_.stop();
    if (left) settleTimer_.start(std::chrono::milliseconds(left->count() + 1));
    const bool animating = rule_.mayAnimate(now);
    const bool inUse = left.has_value();
    const bool animatingChanges = animating != animating_;
    const bool inUseChanges = inUse != windowInUse_;
    animating_ = animating;
    windowInUse_ = inUse;
    if (animatingChanges) emit animatingChanged();
    if (inUseChanges) emit windowInUseChanged();
}

bool DecorMotion::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        // Each input reaches the window and then the items it is delivered to: the window's copy
        // is the one counted.
        if (watched && watched->isWindowType()) noteInput();
        break;
    default:
        break;
    }
    return false;
}

} // namespace corvane::ui
