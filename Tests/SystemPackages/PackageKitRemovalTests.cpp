// PackageKit for real: a tiny Debian package built here (no network) is installed with dpkg, the
// inventory lists it as a Debian package, and its uninstall plan removes it through PackageKit
// running on a system bus this test starts (with polkit beside it). Needs root, as installing a
// package does; skips, saying why, when it is not root or a service is missing or refuses.
// Nothing but the package this test installed is ever removed.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUninstaller.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTinyPackage = "corvane-test-tiny";
constexpr const char* kPolkitDaemon = "/usr/lib/polkit-1/polkitd";
constexpr const char* kPackageKitDaemon = "/usr/libexec/packagekitd";

bool tinyPackageInstalled() {
    const auto output = ProcessRunner().run("/usr/bin/dpkg-query", {"-W", "-f=${Status}", kTinyPackage}, 30);
    return output.terminationStatus == 0 && output.standardOutput.find("install ok installed") != std::string::npos;
}

TEST(PackageKitRemoval, ADebianPackageRemovedThroughThePlanIsGone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the test installs a package of its own with dpkg";
    for (const char* tool : {testing::PrivateBus::daemon, kPolkitDaemon, kPackageKitDaemon, "/usr/bin/dpkg-deb",
                             "/usr/bin/dpkg", "/usr/bin/dpkg-query"}) {
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const testing::TempDir temp;
    const ProcessRunner runner;

    // 1. The tiny package: one launcher, nothing else.
    const auto package = temp.path() / "package";
    temp.write("package/DEBIAN/control", std::string("Package: ") + kTinyPackage +
                                             "\nVersion: 1.0-1\nArchitecture: all\nPriority: optional\nSection: misc\n"
                                             "Maintainer: Corvane tests <tests@localhost>\n"
                                             "Description: tiny package a Corvane test installs and removes\n");
    temp.write(std::string("package/usr/share/applications/") + kTinyPackage + ".desktop",
               "[Desktop Entry]\nType=Application\nName=Corvane Tiny\nExec=true\n");
    const auto deb = temp.path() / "tiny.deb";
    auto built = runner.run("/usr/bin/dpkg-deb", {"--build", "--root-owner-group", package.string(), deb.string()}, 120);
    ASSERT_EQ(built.terminationStatus, 0) << built.standardError;
    const auto installed = runner.run("/usr/bin/dpkg", {"-i", deb.string()}, 300);
    if (installed.terminationStatus != 0) GTEST_SKIP() << "dpkg refused to install the test package: " << installed.standardError;
    ASSERT_TRUE(tinyPackageInstalled());

    // 2. The inventory lists it once, as a Debian package with its version.
    const auto home = fs::canonical(temp.mkdir("home"));
    ScanContext context;
    context.homeDirectory = home;
    context.systemRoot = "/";
    context.homeLayout = HomeLayout::freedesktop(home, {});
    context.maximumTraversalDepth = 8;
    AppScanner scanner;
    auto sources = DesktopApplicationSources::defaultFor(context, "C");
    sources.systemDataFolders = {"/usr/share"};
    scanner.desktopSources = sources;
    const auto records = scanner.appInventory(context, false);
    const auto tiny = std::find_if(records.begin(), records.end(), [](const AppRecord& r) { return r.name == "Corvane Tiny"; });
    ASSERT_NE(tiny, records.end());
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const AppRecord& r) { return r.name == "Corvane Tiny"; }), 1);
    EXPECT_EQ(tiny->installSource, "Debian package");
    EXPECT_EQ(tiny->version, "1.0-1");
    EXPECT_EQ(tiny->metadata.at("package"), kTinyPackage);

    // 3. PackageKit and polkit on a system bus of the test's own. polkit drops to its own user,
    // which must reach the bus's socket.
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const testing::PrivateBus bus(temp.mkdir("bus"));
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon did not start a bus";
    const testing::BackgroundService polkit(kPolkitDaemon, {"--no-debug"}, {bus.systemBusEnvironment()}, temp.path() / "polkit.log");
    const testing::BackgroundService packageKit(kPackageKitDaemon, {"--keep-environment", "--disable-timer"},
                                                {bus.systemBusEnvironment()}, temp.path() / "packagekit.log");
    const auto remover = std::make_shared<PackageKitPackageRemover>(bus.address(), 300);
    for (int waited = 0; waited < 100 && !remover->isAvailable(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!remover->isAvailable()) {
        ProcessRunner().run("/usr/bin/dpkg", {"--remove", kTinyPackage}, 300);
        GTEST_SKIP() << "PackageKit did not come up on the test's bus";
    }

    // 4. The plan names PackageKit; confirming it removes the package and nothing else.
    const auto plan = AppUninstallPlanner(nullptr, std::nullopt, remover).uninstallPlan(*tiny, context);
    const auto bundle = std::find_if(plan.candidates.begin(), plan.candidates.end(),
                                     [](const ScanCandidate& c) { return c.kind == CandidateKind::appBundle; });
    ASSERT_NE(bundle, plan.candidates.end());
    EXPECT_EQ(bundle->metadata.at("uninstallRoute"), "packagekit");
    const CorvanePaths paths(home);
    const ActionExecutor executor(paths.quarantineDirectory(), home, std::nullopt, std::nullopt, {}, {},
                                  ActionExecutor::Services{std::make_shared<Trash>(home), nullptr, nullptr});
    ConfirmationTokenMap tokens;
    for (const auto& candidate : plan.removableCandidates()) {
        tokens.emplace(candidate.id, executor.issueConfirmationToken(candidate, 300, std::chrono::system_clock::now()));
    }
    const auto result = AppUninstaller(executor, {nullptr, remover}).uninstall(plan, tokens, false);
    ASSERT_EQ(result.actionResults.size(), 1u);
    EXPECT_EQ(result.actionResults[0].status, ActionExecutionStatus::completed) << result.actionResults[0].message;
    EXPECT_EQ(result.actionResults[0].message, std::string("PackageKit removed ") + kTinyPackage + ".");
    EXPECT_FALSE(tinyPackageInstalled());
    if (tinyPackageInstalled()) ProcessRunner().run("/usr/bin/dpkg", {"--remove", kTinyPackage}, 300);
}

} // namespace
} // namespace corvane
