// corvane-bench apps --system-root DIR --home DIR [--deep] [--threads N]
// Lists the installed applications found under DIR (as the system root) and the home folder and
// prints their records as a JSON array, sorted by name. The home layout comes from the
// environment (CORVANE_HOME_LAYOUT=macos: application bundles only; otherwise the desktop's own
// applications too: desktop entries, Flatpaks, snaps, AppImages). Without --deep the quick
// inventory (the Info.plist of each bundle and two marker files; each desktop entry and the
// package database once); with --deep each record is completed (size, signature, publisher, the
// executable's architectures, icon, last opened). Bundle records are built on up to N threads
// (default: one per hardware thread). The elapsed time goes to stderr.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::bench {
namespace {

int runAppsCommand(const CommandArguments& arguments) {
    const auto root = existingFolder(arguments.value("--system-root"));
    const auto home = requireHome(arguments);
    const bool deep = arguments.has("--deep");
    AppScanner scanner;
    scanner.maximumThreads = static_cast<unsigned>(arguments.wholeNumber("--threads", scanner.maximumThreads));

    ScanContext context;
    context.systemRoot = root;
    context.homeDirectory = home.folder;
    context.homeLayout = home.layout;
    context.maximumTraversalDepth = 12;
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    const auto records = scanner.appInventory(context, deep);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Names come from other programs' files: text that is not UTF-8 is shown with U+FFFD.
    printJson(Json(records));
    std::cerr << "apps (" << (deep ? "deep" : "quick") << "): " << records.size() << " applications in " << elapsed
              << " s\n";
    return 0;
}

const bool appsCommandRegistered = registerCommand(
    "apps", {"", {required(systemRootOption()), homeOption(), flagOption("--deep"), threadsOption()}}, runAppsCommand);

} // namespace
} // namespace corvane::bench
