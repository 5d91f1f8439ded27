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

constexpr const char* appsUsage = "--system-root DIR --home DIR [--deep] [--threads N]";

int appsCommandFail(const std::string& message) {
    std::cerr << "corvane-bench apps: " << message << "\nusage: corvane-bench apps " << appsUsage << "\n";
    return 2;
}

int runAppsCommand(const std::vector<std::string>& arguments) {
    const auto rootOption = optionValue(arguments, "--system-root");
    const auto homeOption = optionValue(arguments, "--home");
    if (rootOption.empty() || homeOption.empty()) return appsCommandFail("--system-root and --home are required");
    const auto root = std::filesystem::absolute(rootOption).lexically_normal();
    const auto home = std::filesystem::absolute(homeOption).lexically_normal();
    for (const auto& folder : {root, home}) {
        if (!std::filesystem::is_directory(folder)) return appsCommandFail("no folder at " + folder.string());
    }
    const bool deep = std::find(arguments.begin(), arguments.end(), "--deep") != arguments.end();
    AppScanner scanner;
    if (const auto threads = optionValue(arguments, "--threads"); !threads.empty()) {
        if (threads.find_first_not_of("0123456789") != std::string::npos || threads.size() > 4) {
            return appsCommandFail("--threads takes a count");
        }
        scanner.maximumThreads = static_cast<unsigned>(std::stoul(threads));
    }

    ScanContext context;
    context.systemRoot = root;
    context.homeDirectory = home;
    context.homeLayout = HomeLayout::fromProcessEnvironment(home);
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

const bool appsCommandRegistered = registerCommand("apps", appsUsage, runAppsCommand);

} // namespace
} // namespace corvane::bench
