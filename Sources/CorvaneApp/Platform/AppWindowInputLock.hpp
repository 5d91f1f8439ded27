#pragma once

// Screen Cleaning over the app's own windows: the frames the pointer may still reach while input
// is locked (every visible, unminimised top-level window, in global coordinates with a top-left
// origin, as Qt reports them), and an input lock taken through the window the user is looking at
// (the focused window, else the first visible one), so no full-screen window of our own is needed:
// the grab routes all input to our window and the session lets through only what falls on our
// frames. The lock is built on the GUI thread when first asked for and dropped with this object.

#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CorvaneApp/Platform/X11InputLockInstaller.hpp"
#include "CorvaneApp/ScreenCleaning/WindowPassthroughRegion.hpp"

namespace corvane::app {

std::vector<ScreenCleaningRect> appWindowFrames();

class AppWindowInputLockInstaller final : public EventTapInstalling {
public:
    explicit AppWindowInputLockInstaller(std::map<std::string, std::string> environment);
    ~AppWindowInputLockInstaller() override;

    std::optional<ScreenCleaningTapToken> installInputTap(ScreenCleaningEventMask mask, Handler handler) override;
    void removeInputTap(ScreenCleaningTapToken token) override;

private:
    X11InputLockInstaller* lockFor(QWindow* window);

    const std::map<std::string, std::string> environment_;
    std::mutex mutex_;
    QPointer<QWindow> window_;
    std::unique_ptr<X11InputLockInstaller> lock_;
};

// The process environment as the lock reads it.
std::map<std::string, std::string> appWindowProcessEnvironment();

} // namespace corvane::app
