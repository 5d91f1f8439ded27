#include "CorvaneApp/Platform/X11InputLockInstaller.hpp"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

#include "CorvaneApp/Platform/ScreenCleaningQtEvents.hpp"

namespace corvane::app {

namespace {

// How long a newly shown cleaning window may take to appear before the lock gives up.
constexpr int kScreenCleaningExposureWaitMs = 3000;

// Ends a local event loop when the watched window is first exposed.
class ScreenCleaningExposureWatch final : public QObject {
public:
    ScreenCleaningExposureWatch(QWindow* window, QEventLoop* loop) : window_(window), loop_(loop) {
        window_->installEventFilter(this);
    }
    ~ScreenCleaningExposureWatch() override {
        if (window_) window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) loop_->quit();
        return false;
    }

private:
    QPointer<QWindow> window_;
    QEventLoop* loop_;
};

bool screenCleaningIsProximity(const QEvent& event) {
    return event.type() == QEvent::TabletEnterProximity || event.type() == QEvent::TabletLeaveProximity;
}

} // namespace

X11InputLockInstaller::X11InputLockInstaller(QWindow* cleaningWindow, std::map<std::string, std::string> environment)
    : window_(cleaningWindow), environment_(std::move(environment)) {}

X11InputLockInstaller::~X11InputLockInstaller() {
    {
        std::lock_guard lock(mutex_);
        locks_.clear();
    }
    releaseGrabsIfUnlocked();
}

bool X11InputLockInstaller::lockAvailable(const QString& platformName, const std::map<std::string, std::string>& environment) {
    const auto wayland = environment.find("WAYLAND_DISPLAY");
    if (wayland != environment.end() && !wayland->second.empty()) return false;
    return platformName == QLatin1String("xcb");
}

std::optional<ScreenCleaningTapToken> X11InputLockInstaller::installInputTap(ScreenCleaningEventMask mask, Handler handler) {
    if (QThread::currentThread() == thread()) return installOnThisThread(mask, std::move(handler));
    std::optional<ScreenCleaningTapToken> token;
    QMetaObject::invokeMethod(
        this, [&] { token = installOnThisThread(mask, std::move(handler)); }, Qt::BlockingQueuedConnection);
    return token;
}

std::optional<ScreenCleaningTapToken> X11InputLockInstaller::installOnThisThread(ScreenCleaningEventMask mask, Handler handler) {
    if (!window_ || !lockAvailable(QGuiApplication::platformName(), environment_)) return std::nullopt;
    if (!grabbing_) {
        if (!showAndWaitForExposure()) {
            releaseGrabsIfUnlocked();
            return std::nullopt;
        }
        // Both grabs or neither: a keyboard lock with a free pointer (or the reverse) is no lock.
        const bool keyboard = window_->setKeyboardGrabEnabled(true);
        const bool pointer = keyboard && window_->setMouseGrabEnabled(true);
        grabbing_ = keyboard && pointer;
        if (!grabbing_) {
            if (keyboard) window_->setKeyboardGrabEnabled(false);
            releaseGrabsIfUnlocked();
            return std::nullopt;
        }
        qApp->installEventFilter(this);
    }
    std::lock_guard lock(mutex_);
    const ScreenCleaningTapToken token = nextID_++;
    locks_.emplace(token, Lock{mask, std::move(handler)});
    return token;
}

bool X11InputLockInstaller::showAndWaitForExposure() {
    if (!window_->isVisible()) {
        shownByUs_ = true;
        window_->showFullScreen();
    }
    window_->raise();
    window_->requestActivate();
    if (window_->isExposed()) return true;
    QEventLoop loop;
    const ScreenCleaningExposureWatch watch(window_, &loop);
    QTimer::singleShot(kScreenCleaningExposureWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return window_ && window_->isExposed();
}

void X11InputLockInstaller::removeInputTap(ScreenCleaningTapToken token) {
    {
        std::lock_guard lock(mutex_);
        if (locks_.erase(token) == 0) return;
    }
    if (QThread::currentThread() == thread()) {
        releaseGrabsIfUnlocked();
    } else {
        QMetaObject::invokeMethod(this, &X11InputLockInstaller::releaseGrabsIfUnlocked, Qt::QueuedConnection);
    }
}

// On the installer's thread: lets go of the grabs, the filter and the window once no lock is held.
void X11InputLockInstaller::releaseGrabsIfUnlocked() {
    {
        std::lock_guard lock(mutex_);
        if (!locks_.empty()) return;
    }
    if (grabbing_) {
        qApp->removeEventFilter(this);
        if (window_) {
            window_->setMouseGrabEnabled(false);
            window_->setKeyboardGrabEnabled(false);
        }
        grabbing_ = false;
    }
    if (shownByUs_) {
        if (window_) window_->hide();
        shownByUs_ = false;
    }
}

bool X11InputLockInstaller::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // While locked no key may trigger a shortcut: accepting the override makes the key arrive
        // as an ordinary key event, which the handler then decides on.
        std::lock_guard lock(mutex_);
        if (locks_.empty()) return false;
        event->accept();
        return true;
    }
    // Our windows receive each input event first and hand it on to their items; deciding at the
    // window keeps one decision per event. Proximity events go to the application object itself.
    if (!qobject_cast<QWindow*>(watched) && !screenCleaningIsProximity(*event)) return false;
    const auto fields = screenCleaningEventFields(*event);
    if (!fields) return false;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, held] : locks_) {
            if (held.mask.containsType(fields->type)) {
                handler = held.handler;
                break;
            }
        }
    }
    if (!handler) return false;
    return handler(ScreenCleaningInputEvent::make(*fields)) == ScreenCleaningTapDecision::swallow;
}

} // namespace corvane::app
