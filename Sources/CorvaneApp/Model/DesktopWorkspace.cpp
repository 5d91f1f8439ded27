#include "CorvaneApp/Model/DesktopWorkspace.hpp"

#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Files/FileReviewActions.hpp"

namespace corvane::app {

namespace {

bool desktopRun(const std::filesystem::path& home, const std::shared_ptr<const ProcessRunning>& runner,
                FileReviewAction action, const std::filesystem::path& item) {
    ScanCandidate candidate;
    candidate.displayName = item.filename().string();
    candidate.path = item.string();
    const FileReviewActionExecutor executor(home, runner);
    const auto plan = executor.plan(action, candidate);
    if (!plan) return false;
    return executor.execute(*plan, false).status == ActionExecutionStatus::completed;
}

} // namespace

DesktopWorkspace::DesktopWorkspace(std::filesystem::path homeDirectory, std::shared_ptr<const ProcessRunning> runner)
    : homeDirectory_(std::move(homeDirectory)), runner_(std::move(runner)) {}

bool DesktopWorkspace::openURL(const std::string&) {
    // The only addresses the app opens are the other platform's System Settings panes.
    return false;
}

bool DesktopWorkspace::revealInFileManager(const std::filesystem::path& item) {
    return desktopRun(homeDirectory_, runner_, FileReviewAction::revealInFinder, item);
}

bool DesktopWorkspace::openFolder(const std::filesystem::path& folder) {
    return desktopRun(homeDirectory_, runner_, FileReviewAction::quickLook, folder);
}

std::vector<AppRecord> ScannerInstalledApplications::inventory(const ScanContext& context,
                                                               const std::string& localeIdentifier) const {
    AppScanner scanner;
    scanner.desktopLocale = localeIdentifier;
    return scanner.appInventory(context, false);
}

AppRecord ScannerInstalledApplications::enriched(const AppRecord& record, const ScanContext& context) const {
    return AppScanner().enrichedAppRecord(record, context);
}

AppUninstallPlan ScannerInstalledApplications::uninstallPlan(const AppRecord& record, const ScanContext& context) const {
    return AppUninstallPlanner().uninstallPlan(record, context);
}

} // namespace corvane::app
