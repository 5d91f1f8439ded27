// corvane-bench uninstall-plan --system-root DIR --home DIR APP
//
// Builds the uninstall plan of the application APP over the given home folder and system root,
// and prints the plan with its removable and protected counts and total bytes. APP is an
// application bundle (its record read from its Info.plist as the quick inventory reads it) or,
// under the freedesktop layout (the default; CORVANE_HOME_LAYOUT=macos for bundles only), the path
// or identifier of one of the desktop's own applications as the quick inventory lists it (a
// desktop entry, a Flatpak id, a snap, an AppImage file). Changes nothing. Exit 0 with a plan, 1
// when APP is not an installed application, 2 for bad arguments.

#include <chrono>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Apps/DesktopApplications.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::bench {
namespace {

int runUninstallPlanCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    const auto home = arguments.value("--home");
    const auto root = arguments.value("--system-root");
    if (positional.size() != 1) throw UsageError("one application is required");
    const auto bundle = FileSystemUtilities::standardizedPath(positional.front());

    ScanContext context;
    const auto commandHomeFolder = commandHome(FileSystemUtilities::standardizedPath(existingHome(home)));
    context.homeDirectory = commandHomeFolder.folder;
    context.systemRoot = FileSystemUtilities::standardizedPath(existingFolder(root));
    context.homeLayout = commandHomeFolder.layout;
    context.maximumTraversalDepth = 12;
    context.now = std::chrono::system_clock::now();

    AppScanner scanner;
    const bool isBundle = bundle.extension() == ".app";
    if (isBundle) scanner.applicationRoots = std::vector<std::filesystem::path>{bundle.parent_path()};
    std::optional<AppRecord> record;
    for (auto& found : scanner.appInventory(context, false)) {
        if (found.path == bundle.string() || (!isBundle && DesktopApplications::isNamedBy(found, positional.front()))) {
            record = std::move(found);
            break;
        }
    }
    if (!record) {
        std::cerr << "uninstall-plan: " << shellQuoted(positional.front()) << " is not an installed application.\n";
        return 1;
    }

    const auto started = std::chrono::steady_clock::now();
    const auto plan = AppUninstallPlanner().uninstallPlan(*record, context);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    nlohmann::json output{{"plan", plan},
                          {"removableCount", plan.removableCandidates().size()},
                          {"protectedCount", plan.protectedCandidates().size()},
                          {"totalBytes", plan.totalBytes()}};
    printJson(output);
    std::cerr << "uninstall-plan: " << elapsed.count() << " s\n";
    return 0;
}

const bool uninstallPlanRegistered =
    registerCommand(
        "uninstall-plan", {"APP", {required(systemRootOption()), homeOption()}}, runUninstallPlanCommand);

} // namespace
} // namespace corvane::bench
