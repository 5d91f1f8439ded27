/*
 * Finds the app bundle around a running program and hands it a link, falling back to the desktop's
 * link handler when no bundle is found or the start fails.
 */
#include "CorvaneDesktop/AppLinkOpener.hpp"

#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace corvane::desktop {
namespace {

// The file type is checked too, because a folder with search permission also passes the X_OK test;
// stat follows symbolic links, so a link to a regular file counts.
bool isExecutableRegularFile(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

} // namespace

AppLinkOpener::AppLinkOpener(std::filesystem::path program, Start start, OpenUrl openUrl)
    : program_(std::move(program)), start_(std::move(start)), openUrl_(std::move(openUrl)) {
    // Empty callables are replaced here, so open() can call both without testing them.
    if (!start_) {
        start_ = [](const QString& executable, const QString& link) {
            return QProcess::startDetached(executable, {link});
        };
    }
    if (!openUrl_) {
        openUrl_ = [](const QString& link) { return QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode)); };
    }
}

std::optional<std::filesystem::path> AppLinkOpener::enclosingAppExecutable(const std::filesystem::path& program) {
    // Normalizing resolves ".." by text alone, and the climb ends at the root or at an empty path.
    // A matching folder without a usable executable does not stop the search.
    for (auto folder = program.lexically_normal().parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        if (folder.filename() != "Corvane.app") continue;
        const auto executable = folder / "Contents" / "MacOS" / "Corvane";
        if (isExecutableRegularFile(executable)) return executable;
    }
    return std::nullopt;
}

bool AppLinkOpener::open(const QString& link) const {
    if (const auto executable = enclosingAppExecutable(program_)) {
        if (start_(QString::fromStdString(executable->string()), link)) return true;
    }
    return openUrl_(link);
}

} // namespace corvane::desktop
