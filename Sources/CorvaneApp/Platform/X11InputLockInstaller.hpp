#pragma once

// The screen-cleaning input lock of an X11 session: while a lock is held, keyboard and pointer are
// grabbed through the full-screen cleaning window, so no other program receives them, and every
// input event reaching our windows is converted (ScreenCleaningQtEvents.hpp) and handed to the
// session's handler: swallow drops it, pass lets it reach our window (its stop control).
//
// There is no such lock on Wayland (no client may grab the whole session's input), under the
// offscreen platform, or when the X server refuses a grab (another program holds one): then no
// token is given and the session reports "Input lock unavailable".
//
// The Qt work runs on the installer's thread (the GUI thread). installInputTap called from another
// thread (after an arming delay, on the session's clock) waits for it there; removeInputTap
// stops handing events to the handler at once and releases the grabs on the GUI thread. The
// screen that owns the installer keeps a reference to it, so it is destroyed on the GUI thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <map>
#include <mutex>
#include <string>

#include "CorvaneCore/Maintenance/ScreenCleaningInputEvent.hpp"

namespace corvane::app {

class X11InputLockInstaller final : public QObject, public EventTapInstalling {
    Q_OBJECT

public:
    // `cleaningWindow` is shown full screen while locked when it is not already visible (and
    // hidden again afterwards); `environment` is the process environment (WAYLAND_DISPLAY).
    X11InputLockInstaller(QWindow* cleaningWindow, std::map<std::string, std::string> environment);
    ~X11InputLockInstaller() override;

    // Whether this platform can lock input at all: the xcb platform outside a Wayland session.
    static bool lockAvailable(const QString& platformName, const std::map<std::string, std::string>& environment);

    std::optional<ScreenCleaningTapToken> installInputTap(ScreenCleaningEventMask mask, Handler handler) override;
    void removeInputTap(ScreenCleaningTapToken token) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Lock {
        ScreenCleaningEventMask mask;
        Handler handler;
    };

    std::optional<ScreenCleaningTapToken> installOnThisThread(ScreenCleaningEventMask mask, Handler handler);
    void releaseGrabsIfUnlocked();
    bool showAndWaitForExposure();

    QPointer<QWindow> window_;
    const std::map<std::string, std::string> environment_;
    bool grabbing_ = false;
    bool shownByUs_ = false;

    std::mutex mutex_;  // guards the two fields below; the handler is never called while it is held
    ScreenCleaningTapToken nextID_ = 1;
    std::map<ScreenCleaningTapToken, Lock> locks_;
};

} // namespace corvane::app
