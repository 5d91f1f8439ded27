#include "CorvaneDesktop/MainAppLocator.hpp"

#include <QtCore/QProcess>

#include <system_error>
#include <utility>

namespace corvane::desktop {

namespace MainAppLocator {

std::filesystem::path programBundle(const std::filesystem::path& executable) {
    const auto program = executable.lexically_normal();
    const auto folder = program.parent_path();
    if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents") {
        return folder.parent_path().parent_path();
    }
    return folder;
}

std::optional<std::filesystem::path> mainAppLocation(const std::filesystem::path& bundle) {
    auto reference = bundle.lexically_normal();
    // "/x/Corvane.app/" names the same folder as "/x/Corvane.app".
    if (!reference.has_filename() && reference.has_relative_path()) reference = reference.parent_path();
    for (auto folder = reference; folder.has_relative_path(); folder = folder.parent_path()) {
        if (folder.filename() == "Corvane.app" && folder != reference) return folder;
    }
    const auto beside = reference.parent_path();
    for (const char* name : {"Corvane.app", "CorvaneApp"}) {
        const auto candidate = beside / name;
        std::error_code error;
        if (candidate != reference && std::filesystem::exists(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::filesystem::path executable(const std::filesystem::path& location) {
    if (location.extension() == ".app") return location / "Contents" / "MacOS" / "Corvane";
    return location;
}

std::string moduleLink(CorvaneModule module) { return "corvane://module/" + std::string(toString(module)); }

} // namespace MainAppLocator

MainAppOpener::MainAppOpener(std::filesystem::path bundle, Start start)
    : bundle_(std::move(bundle)), start_(std::move(start)) {
    if (!start_) {
        start_ = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
    }
}

bool MainAppOpener::openMainApp() const {
    const auto location = MainAppLocator::mainAppLocation(bundle_);
    if (!location) return false;
    return start_(QString::fromStdString(MainAppLocator::executable(*location).string()), {});
}

bool MainAppOpener::openModule(CorvaneModule module) const {
    const auto location = MainAppLocator::mainAppLocation(bundle_);
    if (!location) return openMainApp();
    return start_(QString::fromStdString(MainAppLocator::executable(*location).string()),
                  {QString::fromStdString(MainAppLocator::moduleLink(module))});
}

} // namespace corvane::desktop
