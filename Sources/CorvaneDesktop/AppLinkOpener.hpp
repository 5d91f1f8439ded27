#pragma once

// Opens a "corvane://" link in the main app for the programs that sit inside its bundle (the
// desktop widget, the menu-bar agent): the enclosing Corvane.app's executable is started detached
// with the link as its only argument (a running app takes the link over its socket and the new
// process ends); without an enclosing app, the desktop's handler of the link is asked instead.
//
// The link is one argument vector entry, never a shell word, and only the executable at
// Corvane.app/Contents/MacOS/Corvane above the program is started: nothing is looked up through
// PATH or the working folder.

#include <QtCore/QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace corvane::desktop {

class AppLinkOpener {
public:
    using Start = std::function<bool(const QString& program, const QString& link)>;
    using OpenUrl = std::function<bool(const QString& link)>;

    // `program`: the running program's path. The defaults start with QProcess::startDetached and
    // open with QDesktopServices::openUrl.
    explicit AppLinkOpener(std::filesystem::path program, Start start = {}, OpenUrl openUrl = {});

    // The executable of the nearest folder named "Corvane.app" above `program` whose
    // Contents/MacOS/Corvane is an executable regular file; none otherwise.
    static std::optional<std::filesystem::path> enclosingAppExecutable(const std::filesystem::path& program);

    // True when the app was started or the desktop accepted the link.
    bool open(const QString& link) const;

private:
    std::filesystem::path program_;
    Start start_;
    OpenUrl openUrl_;
};

} // namespace corvane::desktop
