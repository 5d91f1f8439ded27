// Flatpak for real: a tiny runtime and an application are built here, exported to a local
// repository and installed per user into a temporary home (no network), then the inventory lists
// the application once as a Flatpak with its version and size, and its uninstall plan removes it
// with "flatpak uninstall --user". Skips, saying why, when flatpak is missing or refuses.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUninstaller.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The test below drives the flatpak command line to install a runtime and then an application
// built on it, and only then hands the result to the scanner, the uninstall planner and the
// executor. A flatpak command that fails skips the test, while a wrong answer from the code under
// test fails it. The temporary home ties the parts together: the environment, scan context,
// quarantine folder and Trash are all derived from it, so it must exist before anything else is
// set up.
constexpr const char* kFlatpak = "/usr/bin/flatpak";
constexpr const char* kRuntimeID = "org.corvane.TestPlatform";
constexpr const char* kAppID = "org.corvane.TestApp";

// One flatpak command line; `what` is worded to follow "flatpak refused", as in "flatpak refused
// exporting the runtime: ..." with flatpak's standard error after it.
struct FlatpakStep {
    std::vector<std::string> arguments;
    const char* what;
};

// The inventory and the uninstall plan both take their context from here, so they see the same
// home. The system root stays the real one, which is why flatpakInventory has to narrow the
// sources itself.
ScanContext flatpakContext(const fs::path& home) {
    ScanContext context;
    context.homeDirectory = home;
    context.systemRoot = "/";
    context.homeLayout = HomeLayout::freedesktop(home, {});
    context.maximumTraversalDepth = 8;
    return context;
}

// Builds a new scanner on each call, so the inventory taken after the removal cannot reuse
// anything held by the first scanner object.
std::vector<AppRecord> flatpakInventory(const fs::path& home, bool deep) {
    const ScanContext context = flatpakContext(home);
    AppScanner scanner;
    auto sources = DesktopApplicationSources::defaultFor(context, "C");
    // Only this home's installation (its Flatpak exports), not the machine's own applications.
    std::erase_if(sources.systemDataFolders, [&](const fs::path& folder) {
        // The comparison is on path text alone. With home /tmp/t/home, a folder
        // /tmp/t/home/.local/share/x becomes ".local/share/x" and stays, while /usr/share becomes
        // "../../../usr/share" and is erased.
        return folder.lexically_relative(home).native().rfind("..", 0) == 0;
    });
    scanner.desktopSources = sources;
    return scanner.appInventory(context, deep);
}

TEST(FlatpakInventory, ALocallyBuiltFlatpakIsListedOnceAndRemovedThroughItsPlan) {
    if (!fs::exists(kFlatpak)) GTEST_SKIP() << kFlatpak << " is not installed (scripts/bootstrap --system)";
    const testing::TempDir temp;
    // canonical() needs an existing folder, so mkdir comes first. It resolves symbolic links once,
    // so later textual path comparisons start from the resolved home.
    const auto home = fs::canonical(temp.mkdir("home"));
    // flatpak --user works below $HOME (XDG_DATA_HOME when set): both point into the temporary home.
    testing::ScopedEnvironment environment;
    // `environment` is declared after `temp` and so is destroyed before it: the old variables are
    // back before the folder they pointed to is deleted.
    environment.set("HOME", home.c_str());
    environment.set("XDG_DATA_HOME", (home / ".local/share").c_str());
    environment.set("XDG_CONFIG_HOME", (home / ".config").c_str());
    environment.set("XDG_CACHE_HOME", (home / ".cache").c_str());

    // The runtime names itself as its own runtime and SDK, in flatpak's id/arch/branch form.
    // Branch 1 must match the "1" given to build-export and build-init below.
    temp.write("runtime/metadata", std::string("[Runtime]\nname=") + kRuntimeID + "\nruntime=" + kRuntimeID +
                                       "/x86_64/1\nsdk=" + kRuntimeID + "/x86_64/1\n");
    temp.mkdir("runtime/files");
    // With --runtime, build-export takes the content from usr rather than files, so this folder
    // must exist even though it is empty.
    temp.mkdir("runtime/usr");
    const auto repo = (temp.path() / "repo").string();
    const auto runtime = (temp.path() / "runtime").string();
    const auto app = (temp.path() / "app").string();
    const ProcessRunner runner;
    // Returns an empty string on success. A failure is never empty, even with nothing on standard
    // error, because the label is always added. The skip is left to the caller, since GTEST_SKIP
    // returns from the function it stands in.
    const auto step = [&](const FlatpakStep& s) {
        const auto output = runner.run(kFlatpak, s.arguments, 300);
        return output.terminationStatus == 0 ? std::string() : std::string(s.what) + ": " + output.standardError;
    };
    // The order matters: the export creates the repository that remote-add points to, the install
    // reads from that remote, and build-init needs the runtime installed. The repository is
    // unsigned, hence --no-gpg-verify.
    for (const FlatpakStep& s : {
             FlatpakStep{{"build-export", "--runtime", repo, runtime, "1"}, "exporting the runtime"},
             FlatpakStep{{"--user", "remote-add", "--no-gpg-verify", "corvane-test", repo}, "adding the repository"},
             FlatpakStep{{"--user", "install", "-y", "--noninteractive", "corvane-test", kRuntimeID}, "installing the runtime"},
             FlatpakStep{{"build-init", app, kAppID, kRuntimeID, kRuntimeID, "1"}, "starting the application"},
         }) {
        if (const auto failed = step(s); !failed.empty()) GTEST_SKIP() << "flatpak refused " << failed;
    }
    // Written only after build-init, which refuses a folder that already holds an application's
    // files.
    temp.write("app/files/bin/corvane-test-app", "#!/bin/sh\nexit 0\n");
    fs::permissions(temp.path() / "app/files/bin/corvane-test-app", fs::perms::owner_all);
    // Flatpak exports only launchers named after the application ID, so the file name must start
    // with kAppID.
    temp.write(std::string("app/files/share/applications/") + kAppID + ".desktop",
               std::string("[Desktop Entry]\nType=Application\nName=Corvane Test App\nExec=corvane-test-app\nIcon=") +
                   kAppID + "\n");
    // The release entry is the only place where 2.4.1 is given, so the version expected below has
    // to come from this file.
    temp.write(std::string("app/files/share/metainfo/") + kAppID + ".metainfo.xml",
               std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\"><id>") +
                   kAppID + "</id><name>Corvane Test App</name><releases><release version=\"2.4.1\" "
                            "date=\"2026-01-01\"/></releases></component>\n");
    // build-finish collects the exported launcher, so it must follow the writes above and precede
    // build-export.
    for (const FlatpakStep& s : {
             FlatpakStep{{"build-finish", app, "--command=corvane-test-app", "--share=network", "--filesystem=home"},
                         "finishing the application"},
             FlatpakStep{{"build-export", repo, app}, "exporting the application"},
             FlatpakStep{{"--user", "install", "-y", "--noninteractive", "corvane-test", kAppID}, "installing the application"},
         }) {
        if (const auto failed = step(s); !failed.empty()) GTEST_SKIP() << "flatpak refused " << failed;
    }

    // The inventory: once, as a Flatpak of this user, with the release's version and a size.
    const auto records = flatpakInventory(home, true);
    const auto isTestApp = [](const AppRecord& r) { return r.bundleIdentifier == kAppID; };
    // Also guards the dereference on the next line: with no match, the test ends here.
    ASSERT_EQ(std::count_if(records.begin(), records.end(), isTestApp), 1);
    const auto found = *std::find_if(records.begin(), records.end(), isTestApp);
    EXPECT_EQ(found.name, "Corvane Test App");
    EXPECT_EQ(found.installSource, "Flatpak");
    EXPECT_EQ(found.version, "2.4.1");
    EXPECT_EQ(found.metadata.at("flatpakInstallation"), "user");
    EXPECT_GT(found.sizeBytes, 0);
    // Expects the opposite of the filter in flatpakInventory: the path must not have to climb out
    // of the user installation's app folder.
    EXPECT_TRUE(fs::path(found.path).lexically_relative(home / ".local/share/flatpak/app").native().rfind("..", 0) != 0)
        << found.path;

    // The plan removes it with flatpak itself; afterwards the inventory no longer lists it.
    const auto plan = AppUninstallPlanner().uninstallPlan(found, flatpakContext(home));
    const auto bundle = std::find_if(plan.candidates.begin(), plan.candidates.end(),
                                     [](const ScanCandidate& c) { return c.kind == CandidateKind::appBundle; });
    ASSERT_NE(bundle, plan.candidates.end());
    EXPECT_EQ(bundle->metadata.at("uninstallRoute"), AppUninstallPlanner::flatpakUserRoute);
    const CorvanePaths paths(home);
    const ActionExecutor executor(paths.quarantineDirectory(), home, std::nullopt, std::nullopt, {}, {},
                                  ActionExecutor::Services{std::make_shared<Trash>(home), nullptr, nullptr});
    ConfirmationTokenMap tokens;
    // Tokens are keyed by candidate id and issued by the same executor that the uninstaller is
    // given.
    tokens.emplace(bundle->id, executor.issueConfirmationToken(*bundle, 300, std::chrono::system_clock::now()));
    auto bundleOnly = plan;
    // Cuts the plan down to the one candidate that has a token, which is why exactly one result is
    // expected. `bundle` points into `plan`, not this copy, so replacing the list leaves it valid.
    bundleOnly.candidates = {*bundle};
    const auto result = AppUninstaller(executor).uninstall(bundleOnly, tokens, false);
    ASSERT_EQ(result.actionResults.size(), 1u);
    EXPECT_EQ(result.actionResults[0].status, ActionExecutionStatus::completed) << result.actionResults[0].message;
    const auto after = flatpakInventory(home, false);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), isTestApp), 0);
}

} // namespace
} // namespace corvane
