#pragma once

// Finds and opens the main app from a program that ships inside its bundle (the menu-bar agent at
// Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app, the desktop widget).
//
// Look-up, from the program's own bundle (made lexically normal, "." and ".." resolved):
//   1  the nearest folder above it, the bundle included, whose name is exactly "Corvane.app" and
//      which is not the bundle itself;
//   2  else the first of these that exists: "Corvane.app" beside the bundle, then a bare
//      "CorvaneApp" executable beside it; neither may be the bundle itself.
// Nothing relative to the working folder is ever tried, so where the program was started from
// cannot change what runs.
//
// Opening starts the app's executable detached (no shell, nothing looked up through PATH), with
// no argument, or with a module's "corvane://module/<module>" link as its only argument; a
// running app takes the link over its socket and the new process ends.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane::desktop {

namespace MainAppLocator {

// The bundle a program presents as its own: ".../X.app" for ".../X.app/Contents/MacOS/<program>",
// else the folder that holds the program.
std::filesystem::path programBundle(const std::filesystem::path& executable);
std::optional<std::filesystem::path> mainAppLocation(const std::filesystem::path& bundle);
// What to start for a location: its Contents/MacOS/Corvane for a bundle, else the file itself.
std::filesystem::path executable(const std::filesystem::path& location);
// "corvane://module/" followed by the module's raw value.
std::string moduleLink(CorvaneModule module);

} // namespace MainAppLocator

class MainAppOpener {
public:
    using Start = std::function<bool(const QString& program, const QStringList& arguments)>;

    // `bundle`: the running program's (MainAppLocator::programBundle). The default start is
    // QProcess::startDetached.
    explicit MainAppOpener(std::filesystem::path bundle, Start start = {});

    // False when no main app was found or it could not be started.
    bool openMainApp() const;
    // Without a main app this is openMainApp() (which finds none either).
    bool openModule(CorvaneModule module) const;

private:
    std::filesystem::path bundle_;
    Start start_;
};

} // namespace corvane::desktop
