/*
 * Reports the frames of the app's shown windows and forwards input taps to an X11 lock bound to
 * one of them. Installing checks the thread, picks a window and only then takes the mutex;
 * removing goes to whichever lock is current. That lock is reused between taps and replaced when
 * the chosen window changes.
 */
#include "CorvaneApp/Platform/AppWindowInputLock.hpp"

#include <QtCore/QThread>
#include <QtGui/QGuiApplication>

#include <cstdlib>

namespace corvane::app {

namespace {

// Accepts null, since there may be no focus window. A minimised window can still count as visible
// in Qt, hence the second test.
bool appWindowIsShown(const QWindow* window) {
    return window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized);
}

} // namespace

std::vector<ScreenCleaningRect> appWindowFrames() {
    std::vector<ScreenCleaningRect> frames;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!appWindowIsShown(window)) continue;
        const QRect frame = window->frameGeometry();
        frames.push_back({static_cast<double>(frame.x()), static_cast<double>(frame.y()), static_cast<double>(frame.width()),
                          static_cast<double>(frame.height())});
    }
    return frames;
}

std::map<std::string, std::string> appWindowProcessEnvironment() {
    std::map<std::string, std::string> environment;
    // getenv returns null for an unset variable, so the key is then left out and not stored as
    // empty text.
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY")) environment["WAYLAND_DISPLAY"] = wayland;
    return environment;
}

AppWindowInputLockInstaller::AppWindowInputLockInstaller(std::map<std::string, std::string> environment)
    : environment_(std::move(environment)) {}

AppWindowInputLockInstaller::~AppWindowInputLockInstaller() = default;

// Call with mutex_ held. window_ turns null when its window is destroyed, so a new window at the
// same address still gets a new lock. The pointer stays owned by lock_ and lasts until the next
// replacement.
X11InputLockInstaller* AppWindowInputLockInstaller::lockFor(QWindow* window) {
    if (!lock_ || window_ != window) {
        lock_ = std::make_unique<X11InputLockInstaller>(window, environment_);
        window_ = window;
    }
    return lock_.get();
}

std::optional<ScreenCleaningTapToken> AppWindowInputLockInstaller::installInputTap(ScreenCleaningEventMask mask, Handler handler) {
    // The window list and the lock belong to the GUI thread.
    if (!qApp || QThread::currentThread() != qApp->thread()) return std::nullopt;
    QWindow* window = QGuiApplication::focusWindow();
    if (!appWindowIsShown(window)) {
        window = nullptr;
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (appWindowIsShown(candidate)) {
                window = candidate;
                break;
            }
        }
    }
    if (!window) return std::nullopt;
    const std::lock_guard guard(mutex_);
    return lockFor(window)->installInputTap(mask, std::move(handler));
}

void AppWindowInputLockInstaller::removeInputTap(ScreenCleaningTapToken token) {
    const std::lock_guard guard(mutex_);
    // Before the first successful window choice there is no lock, and the call does nothing.
    if (lock_) lock_->removeInputTap(token);
}

} // namespace corvane::app
